# `cmake --install build [--prefix P]`: the programs into P/bin, the test
# data into P/share/vork-demo/data, a desktop entry with its icon, and the
# default configuration files beside the programs, written for P at install
# time (an existing one, the user's own, stays as it is).
include(GNUInstallDirs)

set(VORK_PROGRAMS Vork_Start birk tjeld halvmora ravnes jpeg_demo subband_demo lomvisal_demo sterkavi Tov_View Tov_View_B Tov_View_C tovtool)
install(TARGETS ${VORK_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(VORK_SHARE ${CMAKE_INSTALL_DATADIR}/vork-demo)
install(DIRECTORY ${VORK_DATA_DIR}/ DESTINATION ${VORK_SHARE}/data
        FILES_MATCHING PATTERN "*.TOV" PATTERN "*.md" PATTERN "icons" EXCLUDE)
install(FILES ${VORK_DATA_DIR}/icons/vork-demo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Evaluated when installing, so that --prefix and DESTDIR are honoured; the
# @...@ names are filled in now.
set(install_code [[
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  set(root "$ENV{DESTDIR}${prefix}")
  set(bin "${prefix}/@BINDIR@")
  set(data "${prefix}/@SHARE@/data")
  file(MAKE_DIRECTORY "${root}/@BINDIR@")
  foreach(dir IN ITEMS "${bin}/" "${data}/")
    string(LENGTH "${dir}" dir_length)
    if(dir_length GREATER 98 OR dir MATCHES "[ \t]")
      message(WARNING "${dir} is longer than 98 characters or holds white space; "
                      "the configuration files cannot hold it.")
    endif()
  endforeach()
  execute_process(COMMAND "@WRITER@" "${root}/@BINDIR@/Vork_Start.INI" launcher "${bin}/" "${data}/" /tmp/
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "@WRITER@" "${root}/@BINDIR@/sterkavi.INI" motion
                          "${data}/sequences/" "${data}/vectors/" /tmp/
                  COMMAND_ERROR_IS_FATAL ANY)
  file(MAKE_DIRECTORY "${root}/@APPS@")
  file(WRITE "${root}/@APPS@/vork-demo.desktop"
"[Desktop Entry]
Type=Application
Name=Image Coding - Demo
Comment=See what PCM, DPCM, subsampling and motion compensation do to a picture
Exec=${bin}/Vork_Start
Icon=vork-demo
Terminal=false
Categories=Education;Graphics;
")
  message(STATUS "Installing: ${root}/@BINDIR@/Vork_Start.INI, sterkavi.INI and @APPS@/vork-demo.desktop")
]])
set(BINDIR ${CMAKE_INSTALL_BINDIR})
set(SHARE ${VORK_SHARE})
set(APPS ${CMAKE_INSTALL_DATADIR}/applications)
set(WRITER $<TARGET_FILE:write_default_config>)
string(CONFIGURE "${install_code}" install_code @ONLY)
install(CODE "${install_code}")
