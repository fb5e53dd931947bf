# Sourced by scripts/run and scripts/test: installs what a fresh Debian 12
# machine lacks to build, test and run Nubiron.
#
# Only real package names belong here: dpkg never reports a virtual name
# (one that another package merely provides) as installed, so such a name
# would send every run to the package tools again.
NUBIRON_PACKAGES="cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev"
# What the tests and benchmarks need on top (the sanitizer runtimes come with g++).
NUBIRON_TEST_PACKAGES="libgtest-dev libbenchmark-dev"

# nubiron_install_deps [extra packages...]
# Installs whatever is missing; when nothing is, no package tool is touched.
nubiron_install_deps() {
    local missing=() p
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "dpkg-query not found: cannot check the packages; this set-up expects Debian 12." >&2
        echo "Needed: $NUBIRON_PACKAGES $*" >&2
        return 0
    fi
    # dpkg-query exits 1 when any package asked about has never been
    # installed (the usual case on a fresh machine), yet still prints the
    # ones it knows; under set -e that status would end the calling script
    # silently, so it is not taken as a failure here.
    local installed
    installed=" $(dpkg-query -W -f='${db:Status-Status}:${Package} ' $NUBIRON_PACKAGES "$@" 2>/dev/null || true) "
    for p in $NUBIRON_PACKAGES "$@"; do
        [[ "$installed" == *" installed:$p "* ]] || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These packages are missing and installing them needs root rights (sudo is not available):" >&2
            echo "    ${missing[*]}" >&2
            echo "Install them as root with:" >&2
            echo "    su -c 'apt-get update && apt-get install -y ${missing[*]}'" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing the missing packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}
