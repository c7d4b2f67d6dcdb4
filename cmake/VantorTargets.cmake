# The four kinds of target. Sources are found by folder, so adding a file needs no edit here.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Adds those of the named folders that this tree has.
function(vantor_add_folders)
    foreach(folder ${ARGN})
        file(GLOB listing CONFIGURE_DEPENDS ${folder}/CMakeLists.txt)
        if(listing)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

# vantor_library(<name> [PUBLIC <libs>] [PRIVATE <libs>] [EXCLUDE <regex>])
# The current folder as the library vantor::<name>.
function(vantor_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "PUBLIC;PRIVATE")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.hpp)
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX ${arg_EXCLUDE})
    endif()
    add_library(vantor_${name} STATIC ${sources})
    add_library(vantor::${name} ALIAS vantor_${name})
    target_include_directories(vantor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vantor_${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# vantor_tests(<name> <libs>...)
# The current folder as the program <name>_tests, whose cases carry the label <name>.
function(vantor_tests name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.hpp)
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE ${ARGN} vantor::support GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}_tests
        TEST_PREFIX ${name}. NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${name} TIMEOUT 180)
endfunction()

# vantor_bench(<name> <libs>...)
# The current folder as the program <name>_bench, which `./dev bench` builds and runs.
function(vantor_bench name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.hpp)
    add_executable(${name}_bench EXCLUDE_FROM_ALL ${sources})
    set_target_properties(${name}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/benchmarks)
    target_link_libraries(${name}_bench PRIVATE ${ARGN} vantor::support vantor_bench_main)
    add_dependencies(benchmarks ${name}_bench)
endfunction()

# vantor_fuzzer(<name> <libs>...)
# <name>.cpp as a fuzzer, which `./dev fuzz` starts from the inputs in fuzz/seeds/<name>/ and
# fuzz/regressions/<name>/. A build with the tests instead runs it once over those inputs, as the test
# fuzz.<name>.
function(vantor_fuzzer name)
    if(VANTOR_FUZZ)
        add_executable(${name}_fuzzer ${name}.cpp)
        set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
        target_link_libraries(${name}_fuzzer PRIVATE ${ARGN})
        target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers ${name}_fuzzer)
    else()
        add_executable(${name}_replay ${name}.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        target_link_libraries(${name}_replay PRIVATE ${ARGN})
        add_test(NAME fuzz.${name}
            COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/seeds/${name} ${PROJECT_SOURCE_DIR}/fuzz/regressions/${name})
        set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
    endif()
endfunction()
