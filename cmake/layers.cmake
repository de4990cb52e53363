# The program's folders are layers, each one static library that sees only
# its own folder and the folders below it:
#
#   cli -> app -> display | selection | export -> dem -> state
#   and every layer above state -> platform, resources
#
# Each library compiles against an include root of its own, a folder of links
# to exactly the folders it may include, so an #include of a folder above
# (or beside) it fails to compile: "app/main_window.h: No such file".
function(tarnwick_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(MAKE_DIRECTORY ${root})
  file(GLOB stale LIST_DIRECTORIES true ${root}/*)
  if(stale)
    file(REMOVE ${stale})  # the links only, never what they point to
  endif()
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# add_tarnwick_layer(NAME SOURCES ... SEES folders ... LINKS libraries ...)
# The library tarnwick_NAME from src/NAME, seeing NAME and SEES, linked to
# LINKS (the layers right below it).
function(add_tarnwick_layer name)
  cmake_parse_arguments(LAYER "" "" "SOURCES;SEES;LINKS" ${ARGN})
  add_library(tarnwick_${name} STATIC ${LAYER_SOURCES})
  tarnwick_include_root(tarnwick_${name} ${name} ${LAYER_SEES})
  target_link_libraries(tarnwick_${name} PUBLIC ${LAYER_LINKS} PRIVATE tarnwick_warnings)
  if(TARNWICK_FUZZ)
    # The fuzzer's coverage is the program's own; the layer below is the harness.
    target_compile_options(tarnwick_${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
