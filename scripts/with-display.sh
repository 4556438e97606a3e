#!/bin/sh
# Runs one GL test on the virtual display CTest allotted it (the "displays"
# resource of scripts/test.sh), else on the current DISPLAY.
if [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" ]; then
  id=${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}
  DISPLAY=":${id%%,*}"
  export DISPLAY
fi
exec "$@"
