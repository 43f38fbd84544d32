# Sourced by the scripts that drive the real program on a virtual X server: finding its
# windows by title with xdotool.

# The main dialog's caption, whatever the version.
main_title='^Files coding\. "Morvantis"\. Version [0-9][0-9.]*\.$'

# Prints the ids of the visible windows whose title matches $1 (an extended regex).
windows() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}

# Waits up to $2 tenths of a second (default 100) for a window matching $1; prints its id.
wait_window() {
    for _ in $(seq "${2:-100}"); do
        local ids
        ids=$(windows "$1")
        if [ -n "$ids" ]; then
            echo "$ids" | head -n 1
            return 0
        fi
        sleep 0.1
    done
    return 1
}
