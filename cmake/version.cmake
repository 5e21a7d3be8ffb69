# The version, set once by project(... VERSION ...) in the top CMakeLists.txt,
# for the programs and the Windows files.

# pi_version: the header pi_version.h with PI_VERSION, the text the programs'
# --version prints.
configure_file(${CMAKE_CURRENT_LIST_DIR}/pi_version.h.in
  ${CMAKE_BINARY_DIR}/generated/pi_version.h @ONLY)
add_library(pi_version INTERFACE)
target_include_directories(pi_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

set(PI_VERSION_RC_IN ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

# pi_version_resource(TARGET DESCRIPTION): in the Windows builds, gives the
# executable or DLL TARGET a version resource (VERSIONINFO) with the project's
# version as file and product version, DESCRIPTION and its file name, compiled
# by windres. Does nothing elsewhere.
function(pi_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(PI_RC_FILE_TYPE VFT_DLL)
  else()
    set(PI_RC_FILE_TYPE VFT_APP)
  endif()
  set(PI_RC_DESCRIPTION "${description}")
  set(PI_RC_INTERNAL_NAME ${target})
  # The name the file has once linked (player_info.dll, borvin-host.exe).
  set(PI_RC_FILE_NAME ${target}${CMAKE_${type}_SUFFIX})
  configure_file(${PI_VERSION_RC_IN} ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
endfunction()
