#!/bin/sh
# The application's script handlers, called as: OpenInApp.scpt <handler> [arguments...]
#   openInApp <paths> <application>: opens each path (one per line) in the application.
# Without a handler (the run handler) it does nothing.
[ $# -eq 0 ] && exit 0
handler=$1
shift
case "$handler" in
openInApp)
    paths=$1
    application=$2
    if [ -z "$application" ] || [ -z "$paths" ]; then
        echo "openInApp: a path list and an application are needed" >&2
        exit 2
    fi
    saved_ifs=$IFS
    IFS='
'
    set -f
    # shellcheck disable=SC2086 # split on line ends only, no globbing
    set -- $paths
    set +f
    IFS=$saved_ifs
    exec open -a "$application" -- "$@"
    ;;
*)
    echo "no handler named $handler" >&2
    exit 1
    ;;
esac
