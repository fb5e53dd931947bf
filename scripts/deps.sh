# Sourced by scripts/run and scripts/test: installs what a fresh Debian 12
# machine lacks to build, test and run Nubiron.
NUBIRON_PACKAGES="cmake g++ make qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev libgl-dev libgtest-dev libbenchmark-dev"
nubiron_install_deps() {
    local missing=()
    for p in $NUBIRON_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}
