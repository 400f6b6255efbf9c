# Writes OUTPUT: SOURCE with the text ORIGINAL replaced by MUTATED, for one
# command-shape mutant of the SPI layer. The text must occur exactly once, so
# a rewrite of the SPI layer cannot leave a mutant silently unapplied: the
# build stops and names the mutant.
#
# cmake -DSOURCE=... -DOUTPUT=... -DNAME=... -DORIGINAL=... -DMUTATED=... -P command_shape_mutant.cmake
file(READ "${SOURCE}" text)
string(REPLACE "${ORIGINAL}" "" without "${text}")
string(LENGTH "${text}" whole)
string(LENGTH "${without}" rest)
string(LENGTH "${ORIGINAL}" one)
math(EXPR count "(${whole} - ${rest}) / ${one}")
if(NOT count EQUAL 1)
  message(FATAL_ERROR "command-shape mutant \"${NAME}\": the text \"${ORIGINAL}\" occurs ${count} times in ${SOURCE}")
endif()
string(REPLACE "${ORIGINAL}" "${MUTATED}" mutated "${text}")
file(WRITE "${OUTPUT}.new" "${mutated}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
