# Runs PROGRAM with the argument KIND and succeeds only when it ended with a failure status
# and its output holds REPORT.
execute_process(COMMAND ${PROGRAM} ${KIND} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${KIND}: the program ended normally:\n${out}")
endif()
if(NOT out MATCHES "${REPORT}")
  message(FATAL_ERROR "${KIND}: no report \"${REPORT}\" (status ${status}):\n${out}")
endif()
