# Runs the probe's CASE under ThreadSanitizer with the SUPPRESSIONS file: the
# race and handoffs cases must end with a data race reported in our own code,
# the others with no report at all.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "TSAN_OPTIONS=suppressions=${SUPPRESSIONS}:exitcode=66:halt_on_error=0"
          ${PROBE} ${CASE}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(CASE STREQUAL "race" OR CASE STREQUAL "handoffs")
  if(NOT code EQUAL 66 OR NOT err MATCHES "WARNING: ThreadSanitizer: data race" OR NOT err MATCHES "WriteInOurCode")
    message(FATAL_ERROR "the race in our code was not reported (exit ${code}):\n${out}${err}")
  endif()
elseif(NOT code EQUAL 0 OR err MATCHES "ThreadSanitizer")
  message(FATAL_ERROR "a hand-off to the pool was reported (exit ${code}):\n${out}${err}")
endif()
