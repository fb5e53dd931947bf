# Sourced by scripts/run and scripts/idlecost: what the simulator sends for
# each instrument model when it stands in for the instrument.

# nubiron_demo_kinds MODEL
# Prints the simulator's --kinds list: the model's longest profile message,
# and, where the model has one, a message with the sky-condition block, so
# the sky panel and the Sky Condition window have something to show. The
# visibility model (66) has no message with a sky block.
nubiron_demo_kinds() {
    case "$1" in
        90) echo 28,73 ;;
        30) echo 24,73 ;;
        15) echo 6 ;;
        17 | 29) echo 26 ;;
        66) echo TA ;;
        *) echo all ;;
    esac
}
