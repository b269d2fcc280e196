find_package(GTest REQUIRED)

# quarvo_add_test(NAME FOLDER <dir> LIBS <libs...> [QT] [OWN_MAIN])
# Builds one test executable from every .cpp of FOLDER, links the libraries
# under test and registers it with CTest. GoogleTest executables link gtest_main;
# QT executables bring their own QTEST_MAIN, OWN_MAIN ones their main().
function(quarvo_add_test name)
  cmake_parse_arguments(T "QT;OWN_MAIN" "FOLDER" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${T_FOLDER}/*.cpp ${T_FOLDER}/*.h)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE quarvo_options ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/tests/generated ${T_FOLDER} ${CMAKE_SOURCE_DIR}/tests/support)
  if(T_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    if(NOT T_OWN_MAIN)
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    # Per-user folders of the test's own, and never the desktop's keyring.
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=America/Sao_Paulo;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/usuario/${name}/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/tests/usuario/${name}/dados;DBUS_SESSION_BUS_ADDRESS="
    TIMEOUT 600)
endfunction()
