include(GoogleTest)

# tarnel_add_gtest(name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# A GoogleTest executable whose cases are listed to ctest one by one.
function(tarnel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# tarnel_add_qtest(name SOURCES a.cpp LIBS lib1)
# A Qt Test executable on the offscreen platform, one ctest entry.
function(tarnel_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
