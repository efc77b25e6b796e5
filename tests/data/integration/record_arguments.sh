#!/bin/sh
# Records how it was started, with shell built-ins only: its arguments, each
# ended by a zero byte, in $ZT_RECORD_DIR/args.<pid>, then the empty
# done.<pid> once the record is whole.
: > "$ZT_RECORD_DIR/args.$$"
for argument in "$@"; do
    printf '%s\0' "$argument" >> "$ZT_RECORD_DIR/args.$$"
done
: > "$ZT_RECORD_DIR/done.$$"
