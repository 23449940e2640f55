#!/bin/sh
# The application's script handlers, called as: OpenInApp.scpt <handler> [arguments...]
#   openInApp <application> <path>: opens the file or folder in the application.
# Without a handler (the run handler) it does nothing.
[ $# -eq 0 ] && exit 0
handler=$1
shift
case "$handler" in
openInApp)
    application=$1
    target=$2
    if [ -z "$application" ] || [ -z "$target" ]; then
        echo "openInApp: an application and a path are needed" >&2
        exit 2
    fi
    exec open -a "$application" -- "$target"
    ;;
*)
    echo "no handler named $handler" >&2
    exit 1
    ;;
esac
