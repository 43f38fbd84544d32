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

# Waits up to $2 tenths of a second (default 100) until no window matches $1.
wait_gone() {
    for _ in $(seq "${2:-100}"); do
        [ -z "$(windows "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}

# Presses Alt+X (Exit) in the window $1 and waits up to 10 s for process $2 to end; the caller
# then reaps it with wait, for its status.
press_exit() {
    xdotool windowfocus --sync "$1" key alt+x
    for _ in $(seq 100); do
        kill -0 "$2" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
