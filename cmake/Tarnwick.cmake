# Shared build rules: every folder of src/ is one static library whose sources are the
# folder's own files, and every tests/<area>/tst_*.cpp is one Qt Test executable.

set(TARNWICK_WARNINGS -Wall -Wextra -Werror)

# tarnwick_library(<area> [DEPS targets...]) builds src/<area> as target tarnwick_<area>.
function(tarnwick_library area)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(tarnwick_${area} STATIC ${sources})
  target_include_directories(tarnwick_${area} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(tarnwick_${area} PRIVATE ${TARNWICK_WARNINGS})
  target_link_libraries(tarnwick_${area} PUBLIC ${ARG_DEPS})
endfunction()

# tarnwick_tests(LIBS targets...) makes one test per tst_*.cpp in the current folder.
# Each test gets its own HOME and XDG folders below the build tree and runs offscreen.
function(tarnwick_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE ${TARNWICK_WARNINGS})
    target_link_libraries(${name} PRIVATE tarnwick_testsupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(home ${CMAKE_BINARY_DIR}/testhome/${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWICK_TEST_ROOT=${home};TARNWICK_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARNWICK_BINARY_DIR=${CMAKE_BINARY_DIR}"
      LABELS "${ARG_LABELS}"
      TIMEOUT 600)
  endforeach()
endfunction()
