# One fuzz run, as a CTest test:
#   cmake -DFUZZER=exe -DSEEDS=dir -DWORK=dir -DRUNS=n -DSEED=n -DMAX_LEN=n -P RunFuzzer.cmake
#     fuzzes for RUNS executions, starting from the seeds;
#   cmake -DFUZZER=exe -DINPUTS=file;file -DWORK=dir -P RunFuzzer.cmake
#     runs each input once.
# The run starts from an empty work folder each time, so results do not depend
# on earlier runs; a crashing input is left in WORK/artifacts/.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
set(common -artifact_prefix=${WORK}/artifacts/ -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
if(DEFINED INPUTS)
  execute_process(COMMAND ${FUZZER} ${common} ${INPUTS} RESULT_VARIABLE rc)
else()
  # The work corpus comes first: libFuzzer adds new inputs to the first folder only.
  execute_process(COMMAND ${FUZZER} ${common} -seed=${SEED} -runs=${RUNS} -max_len=${MAX_LEN} ${WORK}/corpus ${SEEDS}
                  RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); the input that failed is in ${WORK}/artifacts/")
endif()
