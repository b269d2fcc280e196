# One interface target carries the language standard, the warnings and the
# definitions shared by every target of the project.
add_library(quarvo_options INTERFACE)
target_compile_features(quarvo_options INTERFACE cxx_std_20)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
# Warnings are errors: the build stays free of them.
target_compile_options(quarvo_options INTERFACE -Wall -Wextra -Werror)
target_compile_definitions(quarvo_options INTERFACE
  QUARVO_VERSION="${PROJECT_VERSION}"
  QUARVO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  QUARVO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  QUARVO_VERSION_PATCH=${PROJECT_VERSION_PATCH})

# Adds every source file of a folder to a target; each module folder owns its
# list this way, so modules are added without touching a shared list.
function(quarvo_add_folder_sources target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  target_sources(${target} PRIVATE ${_srcs})
endfunction()
