#!/bin/sh
# The suite's launcher, which desktop shortcuts start.
exec "$(dirname "$0")/6.0/suite6/vireo" "$@"
