# The layers hold: in a scratch configuration of the project (the suite's own
# build is not touched), a display file that includes the layers below it
# builds, and one that includes the shell above it fails for that include.
#   cmake -DSOURCE=... -DSCRATCH=... -P check_layers.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH} -G Ninja -DTARNWICK_LAYER_PROBES=ON
                        -DBUILD_TESTING=OFF
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the scratch configuration failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH} --target tarnwick_layer_probe_down
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a display file that includes the layers below does not build:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH} --target tarnwick_layer_probe_up
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "a display file that includes app/main_window.h builds: the layers are open")
endif()
if(NOT out MATCHES "app/main_window.h: No such file")
  message(FATAL_ERROR "the upward include failed for another reason:\n${out}")
endif()
message(STATUS "layers hold: the upward include fails to build")
