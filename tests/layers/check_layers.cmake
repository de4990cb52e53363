# The layers hold: in a scratch configuration of the project (the suite's own
# build is not touched), a display file that includes the layers below it
# builds; one that includes the shell above it fails for that include, and so
# does one that includes the platform layer's private records.
#   cmake -DSOURCE=... -DSCRATCH=... -P check_layers.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH} -G Ninja -DTARNWICK_LAYER_PROBES=ON
                        -DBUILD_TESTING=OFF
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the scratch configuration failed")
endif()

function(probe name)  # NAME [EXPECTED_ERROR]: builds, or fails saying EXPECTED_ERROR
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH} --target tarnwick_layer_probe_${name}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(ARGC EQUAL 1 AND NOT status EQUAL 0)
    message(FATAL_ERROR "tests/layers/${name}_include.cpp does not build:\n${out}")
  elseif(ARGC EQUAL 2 AND status EQUAL 0)
    message(FATAL_ERROR "tests/layers/${name}_include.cpp builds: the layers are open")
  elseif(ARGC EQUAL 2 AND NOT out MATCHES "${ARGV1}")
    message(FATAL_ERROR "tests/layers/${name}_include.cpp failed for another reason:\n${out}")
  endif()
endfunction()

probe(downward)
probe(upward "app/main_window.h: No such file")
probe(internal "platform internals")
message(STATUS "layers hold: the upward and the private include fail to build")
