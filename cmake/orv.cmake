# orv_library(NAME DEPS dep...)
#
# One library per folder: every .cpp in the folder except *_test.cpp and
# main.cpp goes into the library; every *_test.cpp goes into one test
# executable <NAME>_tests, linked with the library and GoogleTest, whose tests
# are registered with ctest one by one.
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Tests find their fixtures and golden files under the source tree.
    target_compile_definitions(${name}_tests PRIVATE ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ORV_TEST_PROGRAM_DIR=${ORV_PROGRAM_DIR}")
  endif()
endfunction()

# The release suffix of the program files: every program is CODE + suffix + ".EXE".
set(ORV_VERSION_SUFFIX 0702)

# orv_text_resource(CODE SOURCE file SECTIONS tag...)
#
# Builds the text resource of program CODE from its readable source into
# ${CMAKE_BINARY_DIR}/resources/CODE.res (the 81-byte lines) and sets
# ORV_RESOURCE_<CODE> to that file in the caller's scope. The build fails when
# the source lacks one of SECTIONS, a count is wrong or the end line is
# missing.
function(orv_text_resource code)
  cmake_parse_arguments(ARG "" "SOURCE" "SECTIONS" ${ARGN})
  set(output ${CMAKE_BINARY_DIR}/resources/${code}.res)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND orv_resource build ${ARG_SOURCE} ${output} ${ARG_SECTIONS}
    DEPENDS orv_resource ${ARG_SOURCE}
    COMMENT "Building the text resource of ${code}"
    VERBATIM)
  add_custom_target(orv_resource_${code} DEPENDS ${output})
  set(ORV_RESOURCE_${code} ${output} PARENT_SCOPE)
endfunction()

# orv_program(TARGET CODE code SOURCES file... DEPS lib... RESOURCE file
#             SECTIONS tag... [DIRECTORY dir] [PLAIN_NAME])
#
# A program of the suite: the executable CODE + suffix + ".EXE" (CODE + ".EXE"
# with PLAIN_NAME, for the top program ORVANTIS) in
# ${ORV_PROGRAM_DIR} (or DIRECTORY), with the text resource built from
# RESOURCE appended behind its image after every link. A changed resource
# relinks the program.
function(orv_program target)
  cmake_parse_arguments(ARG "PLAIN_NAME" "CODE;RESOURCE;DIRECTORY" "SOURCES;DEPS;SECTIONS" ${ARGN})
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY ${ORV_PROGRAM_DIR})
  endif()
  orv_text_resource(${ARG_CODE} SOURCE ${ARG_RESOURCE} SECTIONS ${ARG_SECTIONS})
  set(resource ${ORV_RESOURCE_${ARG_CODE}})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  set(name ${ARG_CODE}${ORV_VERSION_SUFFIX})
  if(ARG_PLAIN_NAME)
    set(name ${ARG_CODE})
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    SUFFIX ".EXE"
    RUNTIME_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
    LINK_DEPENDS ${resource})
  add_dependencies(${target} orv_resource_${ARG_CODE})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND orv_resource append $<TARGET_FILE:${target}> ${resource}
    COMMENT "Appending the text resource of ${ARG_CODE}"
    VERBATIM)
  # The programs of the program directory, for the target orv_programs.
  if(ARG_DIRECTORY STREQUAL ORV_PROGRAM_DIR)
    set_property(GLOBAL APPEND PROPERTY ORV_PROGRAM_TARGETS ${target})
  endif()
endfunction()

# orv_programs_target()
#
# The target orv_programs: every program placed in the program directory
# (the seven programs and the stand-ins, whichever folder defines them), and
# nothing else, so that the demo builds what it runs. Called once, after
# every folder is added.
function(orv_programs_target)
  get_property(programs GLOBAL PROPERTY ORV_PROGRAM_TARGETS)
  add_custom_target(orv_programs)
  if(programs)
    add_dependencies(orv_programs ${programs})
  endif()
endfunction()
