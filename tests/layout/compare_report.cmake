# Runs the include check on TREE: it must fail and print exactly expected.txt.
execute_process(COMMAND "${PYTHON}" "${CHECK}" "${TREE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the order")
endif()
file(READ "${TREE}/expected.txt" expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the check reported:\n${out}\nexpected:\n${expected}")
endif()
