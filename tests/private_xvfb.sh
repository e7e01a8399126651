# Sourced by the windowed tests and benchmarks: starts an Xvfb of the script's own on a free
# display, its log in $1, and sets xvfb_pid (for the script's clean-up) and DISPLAY. Returns 1
# if it does not start.
start_private_xvfb() {
  local log=$1 display
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 1200x2000x24 -nolisten tcp >"$log" 2>&1 &
  xvfb_pid=$!
  read -r -t 30 display <&3 || { cat "$log" >&2; echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$display
}
