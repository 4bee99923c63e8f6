#!/bin/sh
# Writes the dynamic list of the application module: the unique symbols its objects define.
# The module's other references to its own definitions are bound when it is linked; these
# stay to the loader, which keeps one instance of each per process (static locals of inline
# functions and their guards, static members of templates such as Qt's meta-type interfaces,
# inline variables, which a program linking the module also defines). GCC marks them unique
# ("u"); clang emits them as weak objects ("V"), as both do vtables and type information,
# which are left out: the module may bind those to its own.
#
#     preemptible_symbols.sh <nm> <output file> <object folder>...
set -e
nm_tool=$1
output=$2
shift 2
{
    echo "{"
    find "$@" -name '*.o' -print0 | xargs -0 "$nm_tool" --defined-only --extern-only \
        | awk '$2 == "u" || ($2 == "V" && $3 !~ /^_ZT[VIS]/) { print "  " $3 ";" }' | sort -u
    echo "};"
} > "$output.tmp"
mv "$output.tmp" "$output"
