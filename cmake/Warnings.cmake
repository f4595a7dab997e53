# Warnings for every target of ours; CI turns them into errors.
add_library(cofferly_warnings INTERFACE)
target_compile_options(cofferly_warnings INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor -Wno-unused-parameter
  -Wno-missing-field-initializers
  $<$<BOOL:${COFFERLY_WERROR}>:-Werror>)
if(COFFERLY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# cofferly_subdir(name): adds src/<name> when its CMakeLists exists, so a layer
# that is not written yet does not stop the rest from configuring.
function(cofferly_subdir name)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/CMakeLists.txt)
    add_subdirectory(${name})
  endif()
endfunction()
if(COFFERLY_FUZZ)
  # Coverage instrumentation for the libraries the fuzz targets link; the
  # targets themselves add -fsanitize=fuzzer (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
