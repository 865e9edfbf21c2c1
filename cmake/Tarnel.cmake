# Build helpers shared by every folder.
#
# tarnel_library(<name> [SHARED [EXPORT_ALL]] [QT] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#   One library per folder: sources are the folder's src/*.cpp (and *.c),
#   public headers live in include/. A SHARED library exports only what it
#   marks; EXPORT_ALL exports everything (the platform libraries, which the
#   program and brixlink must share as one instance in the process).
#   QT: a window library. Its headers (include/**/*.h, src/*.h), forms
#   (src/*.ui) and resources (src/*.qrc) join the target, which runs moc, uic
#   and rcc on them; with TARNEL_PCH the Qt headers are precompiled.
# tarnel_tests(<name> DEPS <targets...> [QT_APP] [LABELS <labels...>] [ENV <VAR=value...>]
#              [FIXTURES <ctest fixtures...>])
#   The folder's tests/*.cpp become one GoogleTest executable <name>_tests;
#   FIXTURES names CTest fixtures (such as testpki) its tests require.
#   QT_APP: the test main makes a QApplication (offscreen), for window tests;
#   the test sources' headers run through moc.
#   The test code finds its data through TARNEL_TEST_DATA and the build tree
#   through TARNEL_BINARY_DIR, both from "tarnel_paths.h".
# tarnel_add_test(NAME <name> COMMAND <program or target> [arguments...])
#   A test that is no test program of ours (a script, a build, a fuzz replay),
#   run by tarnel-test-env in the environment every test program gives itself
#   (cmake/test_environment.h): HOME, XDG folders and registry roots of its own.
# tarnel_paths(<target> <NAME=value...>)
#   Absolute paths the target's code needs (test data, helper programs, which
#   may be generator expressions) as macros of a generated header
#   "tarnel_paths.h", included only where they are used. As compiler flags
#   they would key every object of the target, and its precompiled header, on
#   the checkout's folder, and no other clone could reuse them from the cache.
# tarnel_install_program(<target> COMPONENT <component>)
#   Installs the program into bin with every shared library of ours it loads
#   (through any library it links) into lib, each finding the others by a run
#   path relative to itself, so the installed program starts from wherever
#   the prefix is, with no build tree and no LD_LIBRARY_PATH.
# tarnel_benchmark(<name> SOURCES <files...> DEPS <targets...>)
#   A Google Benchmark program, listed in benchmarks.txt for tools/bench.sh.
# tarnel_fuzzer(<name> SOURCE <file> CORPUS <dir> DEPS <targets...> MAX_LEN <bytes>
#               [DICT <file>] [SEED_SOURCE <file>])
#   With TARNEL_FUZZ (clang) a libFuzzer binary; otherwise a replay program
#   that runs the corpus once as an ordinary test. MAX_LEN is the largest
#   input the fuzzer makes (a whole file of the format must fit); DICT holds
#   the format's tokens; SEED_SOURCE defines TarnelFuzzSeeds() (see
#   cmake/fuzz_seed_main.cpp), built with DEPS and run at build time, for
#   seeds too large to keep in the repository.
#   READER <files...> OF <library>: the reader's own sources, for a reader
#   that lives in a window library. Only those are compiled into the target
#   (with the library's headers) and the linker drops what the target never
#   calls, so neither build needs the windows; DEPS then names the libraries
#   the reader itself calls.

set(TARNEL_TEST_TIMEOUT 300 CACHE STRING "Seconds a single test may run")
option(TARNEL_PCH "Precompile the Qt headers of the window targets" ON)
option(TARNEL_UNITY_TESTS "Compile each test, fuzz and replay program's sources as one unit" ON)
option(TARNEL_UNITY_LIBS "Compile each library's sources as one unit" ON)

# A target's sources compile as one unit: the headers they share (Qt, the
# standard library, ours) are read and their templates made once, not once a
# file. So the names a file keeps to itself (in its unnamed namespace) are the
# target's: two files of one target never use one name for two things.
function(tarnel_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # A type in a file's unnamed namespace is no longer in the main file (GCC's
  # warning; clang has none).
  target_compile_options(${target} PRIVATE
                         $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
endfunction()

function(tarnel_library name)
  cmake_parse_arguments(ARG "SHARED;EXPORT_ALL;QT" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(ARG_QT)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
    file(GLOB forms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/src/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/src/*.qrc)
    list(APPEND sources ${headers} ${forms})
  endif()
  if(ARG_SHARED AND ARG_EXPORT_ALL)
    add_library(${name} SHARED ${sources})
  elseif(ARG_SHARED)
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES C_VISIBILITY_PRESET hidden
                          CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  else()
    add_library(${name} STATIC ${sources})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(TARNEL_UNITY_LIBS)
    tarnel_unity(${name})
  endif()
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  if(ARG_QT)
    tarnel_qt_target(${name})
  endif()
endfunction()

# moc, uic and rcc for a window target, and the precompiled Qt headers:
# window libraries share one precompiled header, a test program has its own
# (its code is built for an executable).
set(TARNEL_QT_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QPushButton> <QtWidgets/QComboBox> <QtWidgets/QLayout>
  <QtWidgets/QApplication> <QtWidgets/QMessageBox> <vector> <memory> <string> <functional>)
function(tarnel_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  if(NOT TARNEL_PCH)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    if(NOT TARGET tarnel_qt_pch)
      add_library(tarnel_qt_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/qt_pch.cpp)
      target_link_libraries(tarnel_qt_pch PUBLIC Qt6::Widgets)
      target_precompile_headers(tarnel_qt_pch PRIVATE ${TARNEL_QT_PCH_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM tarnel_qt_pch)
  else()
    # A target compiled as one unit reads its headers once anyway; a header
    # of its own would only add a step.
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      target_precompile_headers(${target} PRIVATE ${TARNEL_QT_PCH_HEADERS})
    endif()
  endif()
endfunction()

if(TARNEL_TESTS)
  add_executable(tarnel-test-env ${CMAKE_CURRENT_LIST_DIR}/test_environment_main.cpp)
endif()

function(tarnel_add_test)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${ARG_NAME} COMMAND tarnel-test-env ${program} ${ARG_COMMAND})
endfunction()

function(tarnel_paths target)
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} key)
    math(EXPR eq "${eq} + 1")
    string(SUBSTRING "${entry}" ${eq} -1 value)
    set_property(TARGET ${target} APPEND PROPERTY TARNEL_PATHS "#define ${key} \"${value}\"")
  endforeach()
  get_target_property(started ${target} TARNEL_PATHS_HEADER)
  if(NOT started)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
    set_target_properties(${target} PROPERTIES TARNEL_PATHS_HEADER ON)
    file(GENERATE OUTPUT ${dir}/tarnel_paths.h
         CONTENT "#pragma once\n$<JOIN:$<GENEX_EVAL:$<TARGET_PROPERTY:${target},TARNEL_PATHS>>,\n>\n")
    target_include_directories(${target} PRIVATE ${dir})
  endif()
endfunction()

function(tarnel_tests name)
  if(NOT TARNEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT_APP" "" "DEPS;ENV;SOURCES;FIXTURES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(ARG_QT_APP)
    file(GLOB test_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.ui)
    add_executable(${name}_tests ${sources} ${test_headers} ${PROJECT_SOURCE_DIR}/cmake/qt_test_main.cpp)
    target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  else()
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  # A test program compiles as one unit too (-DTARNEL_UNITY_TESTS=OFF: file
  # by file).
  if(TARNEL_UNITY_TESTS)
    tarnel_unity(${name}_tests)
  endif()
  if(ARG_QT_APP)
    tarnel_qt_target(${name}_tests)
  endif()
  # Test code is compiled for debugging, not speed: -Og halves the compile
  # time of the test sources, which are half of the build.
  target_compile_options(${name}_tests PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  tarnel_paths(${name}_tests TARNEL_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data
                             TARNEL_BINARY_DIR=${CMAKE_BINARY_DIR})
  # The discovery script flattens list-valued test properties, so the
  # environment is set by the test program itself (an outer value wins), and a
  # suite takes one fixture (a fixture's setup may require further fixtures).
  # Each test process gets a folder of its own for its HOME, XDG folders and
  # registry roots (cmake/test_environment.h).
  set(env_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_test_env.cpp)
  set(env_values "")
  foreach(entry QT_QPA_PLATFORM=offscreen ${ARG_ENV})
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} key)
    math(EXPR eq "${eq} + 1")
    string(SUBSTRING "${entry}" ${eq} -1 value)
    string(APPEND env_values "    {R\"(${key})\", R\"(${value})\"},\n")
  endforeach()
  set(env_lines "#include \"test_environment.h\"\nnamespace {\ntarnel_test::Environment environment{\n${env_values}};\n}\n")
  file(CONFIGURE OUTPUT ${env_source} CONTENT "${env_lines}")
  target_sources(${name}_tests PRIVATE ${env_source})
  # On its own: the program's one unit does not depend on it.
  set_source_files_properties(${env_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
  list(LENGTH ARG_FIXTURES fixture_count)
  if(fixture_count GREATER 1)
    message(FATAL_ERROR "tarnel_tests(${name}): one fixture per suite")
  endif()
  # The test list is made when the program is linked, so test runs only read
  # it: two runs at once never rewrite it under each other.
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${name} TIMEOUT ${TARNEL_TEST_TIMEOUT} FIXTURES_REQUIRED "${ARG_FIXTURES}")
endfunction()

# Tests of one folder's test program that take a lock: ctest runs no two
# tests holding the same lock at once, whatever its -j. The test list is read
# when the tests run, so a script included after it sets the property; a
# name the program does not have stops ctest (ctest would drop its lock
# silently).
function(tarnel_tests_lock name lock)
  if(NOT TARNEL_TESTS)
    return()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_${lock}_lock.cmake)
  set(lines "")
  foreach(test ${ARGN})
    string(APPEND lines "list(FIND ${name}_tests_TESTS [=[${test}]=] found)\n"
                        "if(DEFINED ${name}_tests_TESTS AND found EQUAL -1)\n"
                        "  message(FATAL_ERROR [=[${name}_tests has no test ${test} to lock]=])\n"
                        "endif()\n"
                        "set_tests_properties([=[${test}]=] PROPERTIES RESOURCE_LOCK ${lock})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${script} CONTENT "${lines}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

function(tarnel_benchmark name)
  if(NOT TARNEL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  # tools/bench.sh runs every benchmark the build lists.
  set_property(GLOBAL APPEND PROPERTY TARNEL_BENCHMARK_FILES "$<TARGET_FILE:${name}>")
endfunction()

# The libraries and headers of a fuzz target or its replay program (the
# caller's ARG_ variables).
macro(tarnel_fuzz_target_deps target)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
  if(ARG_READER)
    # The library's headers, not its objects; the generated ones are made
    # first, as for the library itself.
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${ARG_OF},INCLUDE_DIRECTORIES>)
    add_dependencies(${target} remote_headers resources)
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
    if(TARNEL_SANITIZE OR TARNEL_FUZZ)
      # The reader alone: the type tables of the classes it only names (the
      # logged-in document) live in libraries the target does not link.
      target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
    endif()
    if(TARNEL_FUZZ)
      # lld drops the coverage tables of the functions it drops; ld keeps them all.
      target_link_options(${target} PRIVATE -fuse-ld=lld)
    endif()
  endif()
endmacro()

function(tarnel_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS;MAX_LEN;DICT;SEED_SOURCE;OF" "DEPS;READER" ${ARGN})
  if(NOT ARG_MAX_LEN)
    message(FATAL_ERROR "tarnel_fuzzer(${name}): MAX_LEN is required")
  endif()
  if(NOT TARNEL_FUZZ AND NOT TARNEL_TESTS)
    return()
  endif()
  set(corpora ${ARG_CORPUS})
  set(seeds_dir "")
  if(ARG_SEED_SOURCE)
    set(seeds_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_seeds)
    add_executable(${name}_seed_maker ${ARG_SEED_SOURCE} ${PROJECT_SOURCE_DIR}/cmake/fuzz_seed_main.cpp)
    target_link_libraries(${name}_seed_maker PRIVATE ${ARG_DEPS})
    add_custom_command(OUTPUT ${seeds_dir}.stamp
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds_dir}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds_dir}
      COMMAND ${name}_seed_maker ${seeds_dir}
      COMMAND ${CMAKE_COMMAND} -E touch ${seeds_dir}.stamp
      DEPENDS ${name}_seed_maker
      COMMENT "Writing the seeds of ${name}"
      VERBATIM)
    add_custom_target(${name}_seeds ALL DEPENDS ${seeds_dir}.stamp)
    list(APPEND corpora ${seeds_dir})
  endif()
  if(TARNEL_FUZZ)
    add_executable(${name} ${ARG_SOURCE} ${ARG_READER})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    tarnel_fuzz_target_deps(${name})
    if(TARNEL_UNITY_TESTS)
      tarnel_unity(${name})
    endif()
    # tools/fuzz.sh runs the binaries from the top of the build tree.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    if(ARG_SEED_SOURCE)
      add_dependencies(${name} ${name}_seeds)
    endif()
    # One line per target: name|max_len|dictionary|corpus folders (","-separated).
    string(REPLACE ";" "," corpora_text "${corpora}")
    set_property(GLOBAL APPEND PROPERTY TARNEL_FUZZERS "${name}|${ARG_MAX_LEN}|${ARG_DICT}|${corpora_text}")
  else()
    add_executable(${name}_replay ${ARG_SOURCE} ${ARG_READER} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    tarnel_fuzz_target_deps(${name}_replay)
    if(TARNEL_UNITY_TESTS)
      tarnel_unity(${name}_replay)
    endif()
    if(ARG_SEED_SOURCE)
      add_dependencies(${name}_replay ${name}_seeds)
    endif()
    tarnel_add_test(NAME ${name}.replay COMMAND ${name}_replay ${corpora})
    set_tests_properties(${name}.replay PROPERTIES LABELS "fuzz" TIMEOUT ${TARNEL_TEST_TIMEOUT})
  endif()
endfunction()

# The shared libraries of ours that the target loads: those it links and
# those its libraries link, whatever their depth.
function(tarnel_shared_closure target out)
  set(todo ${target})
  set(seen "")
  set(shared "")
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(t IN_LIST seen OR imported)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND shared ${t})
    endif()
    get_target_property(direct ${t} LINK_LIBRARIES)
    get_target_property(usage ${t} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS direct usage)
      # A static library names its private libraries for linking only.
      if(dep MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(dep ${CMAKE_MATCH_1})
      endif()
      if(dep AND NOT dep MATCHES "-NOTFOUND$")
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${shared} PARENT_SCOPE)
endfunction()

function(tarnel_install_program target)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  include(GNUInstallDirs)
  tarnel_shared_closure(${target} libraries)
  file(RELATIVE_PATH to_lib ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${ARG_COMPONENT})
  foreach(library IN LISTS libraries)
    set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${ARG_COMPONENT})
  endforeach()
endfunction()
