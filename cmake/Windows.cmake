# The Windows build (cross-compiled with mingw-w64, cmake/mingw-w64-x86_64.cmake).

# The header-only libraries of lorvik-check come from the build machine's
# Debian packages; only their own folders are put on the include path, never
# the machine's /usr/include with its C library.
set(lorvik_third_party ${PROJECT_BINARY_DIR}/third-party/include)
file(MAKE_DIRECTORY ${lorvik_third_party})
foreach(folder IN ITEMS CLI nlohmann)
  if(NOT EXISTS ${lorvik_third_party}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${lorvik_third_party}/${folder} SYMBOLIC)
  endif()
endforeach()
add_library(lorvik_cli11 INTERFACE)
target_include_directories(lorvik_cli11 SYSTEM INTERFACE ${lorvik_third_party})
add_library(CLI11::CLI11 ALIAS lorvik_cli11)
add_library(lorvik_nlohmann_json INTERFACE)
target_include_directories(lorvik_nlohmann_json SYSTEM INTERFACE ${lorvik_third_party})
add_library(nlohmann_json::nlohmann_json ALIAS lorvik_nlohmann_json)

# The version resource and the manifest (UTF-8 as the code page of the
# narrow calls, common controls 6, no elevation), in every program the build
# makes, the tests included, so that they all see paths alike.
set(LORVIK_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
configure_file(${PROJECT_SOURCE_DIR}/res/windows/lorvik.manifest.in ${PROJECT_BINARY_DIR}/res/lorvik.manifest @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/windows/lorvik.rc.in ${PROJECT_BINARY_DIR}/res/lorvik.rc @ONLY)

# Puts the resource into every program defined in dir and the folders below it.
function(lorvik_add_windows_resources dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/res/lorvik.rc)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    lorvik_add_windows_resources(${subdir})
  endforeach()
endfunction()
