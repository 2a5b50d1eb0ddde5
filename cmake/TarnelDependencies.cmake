# Every dependency is a Debian 12 package installed by scripts/install-deps.sh.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets DBus Test)

pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# libjpeg's own API for what TurboJPEG's cannot do: decoding only a frame's cropped rows and columns,
# and telling a progressive frame from a baseline one.
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale)

# Debian's libyuv ships no pkg-config file.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(tarnel::yuv UNKNOWN IMPORTED)
set_target_properties(tarnel::yuv PROPERTIES
  IMPORTED_LOCATION ${LIBYUV_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${LIBYUV_INCLUDE_DIR})

if(TARNEL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TARNEL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Collects a folder's sources; each subsystem folder owns its own list this way. An empty
# translation unit keeps a library valid while its folder holds headers only.
file(WRITE ${CMAKE_BINARY_DIR}/tarnel_empty.cpp "// intentionally empty\n")
function(tarnel_sources out_var)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(APPEND found ${CMAKE_BINARY_DIR}/tarnel_empty.cpp)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(tarnel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
