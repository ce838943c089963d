# vostrel_engine_module(NAME [DEPS ...]): a static library engine_NAME from every
# source under engine/NAME, headers included as "NAME/Header.h" from engine/.
function(vostrel_engine_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    message(STATUS "engine/${name} has no sources yet; skipped")
    return()
  endif()
  add_library(engine_${name} SHARED ${sources})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine)
  target_link_libraries(engine_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(NOT name IN_LIST VOSTREL_HEADER_CHECK_SKIP)
    vostrel_header_check(${name} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# Modules whose headers are not checked (none today); give the reason beside each.
set(VOSTREL_HEADER_CHECK_SKIP)

# vostrel_header_check(NAME [PRIVATE_DEPS ...]): every header of engine/NAME compiled on its
# own, as part of the normal build, so each one includes what it uses.
function(vostrel_header_check name)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/engine
       ${PROJECT_SOURCE_DIR}/engine/${name}/*.h)
  set(units)
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} id)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/header_check/${id}.cpp)
    set(text "#include \"${header}\"\n")
    if(EXISTS ${unit})
      file(READ ${unit} old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${unit} "${text}")
    endif()
    list(APPEND units ${unit})
  endforeach()
  if(units)
    add_library(engine_${name}_headers OBJECT ${units})
    target_link_libraries(engine_${name}_headers PRIVATE engine_${name} ${ARGN})
  endif()
endfunction()

# vostrel_test(NAME SOURCES ... LIBS ... [ENV k=v ...]): a GoogleTest executable
# registered with CTest; tests are listed when CTest runs, so builds stay fast.
function(vostrel_test name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Mesa's software GL keeps a few allocations LeakSanitizer reports; leaks of our own are
  # caught by the headless suites.
  if(VOSTREL_SANITIZE AND "window" IN_LIST ARG_LABELS)
    list(APPEND ARG_ENV "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # The environment goes through a launcher: test properties cannot carry a list of variables.
  # Saved data goes to the build tree, never to the real data directory.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;VOSTREL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content;VOSTREL_BUILD_DIR=${PROJECT_BINARY_DIR};XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-data;${ARG_ENV}")
  set(props)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  # SERIAL: runs alone, for tests that need a fixed resource such as the game's own port.
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(props)
    set(props PROPERTIES ${props})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST ${props})
endfunction()

# vostrel_bench(NAME SOURCES ... LIBS ...): a Google Benchmark executable, run by `make bench`.
function(vostrel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PkgConfig::BENCHMARK Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY VOSTREL_BENCHMARKS ${name})
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
macro(vostrel_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# vostrel_generated_content(TARGET NAME TOOL tool FOLDER name COMMENT text): runs a content
# generator into ${CMAKE_BINARY_DIR}/content/FOLDER once per build of the tool.
function(vostrel_generated_content)
  cmake_parse_arguments(ARG "" "TARGET;TOOL;FOLDER;COMMENT" "" ${ARGN})
  set(output ${CMAKE_BINARY_DIR}/content/${ARG_FOLDER})
  set(stamp ${output}/.generated)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${ARG_TOOL} --out ${output} --quiet
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ARG_TOOL}
    COMMENT "${ARG_COMMENT} into ${output}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${stamp})
endfunction()
