# libFuzzer targets of the loaders of outside files, one program per
# fuzz_<name>.cpp, and the seed builder. Built only with TAMSI_FUZZ (clang);
# scripts/fuzz.sh builds and runs them.
set(_fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz)
add_library(tamsi_fuzz_support STATIC ${_fuzz_dir}/FuzzSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/TestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/SoundFixture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/engine/PngFixtures.cpp)
target_include_directories(tamsi_fuzz_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tamsi_fuzz_support PUBLIC tamsi_tools)
target_compile_options(tamsi_fuzz_support PRIVATE ${TAMSI_WARNINGS})

file(GLOB _fuzz_targets CONFIGURE_DEPENDS ${_fuzz_dir}/fuzz_*.cpp)
set(TAMSI_FUZZ_TARGETS "")
foreach(src ${_fuzz_targets})
  get_filename_component(_n ${src} NAME_WE)
  add_executable(${_n} ${src})
  target_link_libraries(${_n} PRIVATE tamsi_fuzz_support)
  target_compile_options(${_n} PRIVATE ${TAMSI_WARNINGS})
  target_link_options(${_n} PRIVATE -fsanitize=fuzzer)
  list(APPEND TAMSI_FUZZ_TARGETS ${_n})
endforeach()

add_executable(make_fuzz_seeds ${_fuzz_dir}/make_fuzz_seeds.cpp)
target_link_libraries(make_fuzz_seeds PRIVATE tamsi_fuzz_support)
target_compile_options(make_fuzz_seeds PRIVATE ${TAMSI_WARNINGS})
