# Build helpers shared by all folders.

# Instruction-set specific sources carry their target in the file name and get
# their own -m flags; everything else is built for the x86-64 SSE2 baseline.
function(orvo_isa_flags)
  foreach(src IN LISTS ARGN)
    get_filename_component(stem "${src}" NAME_WE)
    if(stem MATCHES "_sse41$")
      set_source_files_properties("${src}" PROPERTIES COMPILE_OPTIONS "-msse4.1")
    elseif(stem MATCHES "_avx2$")
      set_source_files_properties("${src}" PROPERTIES COMPILE_OPTIONS "-mavx2")
    elseif(stem MATCHES "_fma$")
      set_source_files_properties("${src}" PROPERTIES COMPILE_OPTIONS "-mavx;-mfma")
    elseif(stem MATCHES "_avx$")
      set_source_files_properties("${src}" PROPERTIES COMPILE_OPTIONS "-mavx")
    endif()
  endforeach()
endfunction()

# orvo_library(folder): static library orvo_<folder> from every .cpp below <folder>/
# (sub-folders included, so gpu/ holds gpu/kernels and gpu/pipelines), except the
# program's entry point in bench/.
function(orvo_library folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  set(target orvo_${folder})
  if(NOT srcs)
    set(stub "${PROJECT_BINARY_DIR}/empty_${folder}.cpp")
    file(WRITE "${stub}" "// ${folder} has no sources yet\n")
    set(srcs "${stub}")
  endif()
  orvo_isa_flags(${srcs})
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC Threads::Threads)
endfunction()

# orvo_test(folder): one GoogleTest binary test_<folder> from tests/<folder>/*.cpp.
function(orvo_test folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  orvo_isa_flags(${srcs})
  set(target test_${folder})
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE orvo_test_support orvo_core GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORVO_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
