# The embedded default configuration: the launcher's and the motion demo's
# files beside the executables, so that the programs start on a fresh machine
# without a Set Up. The writer leaves a file alone that already exists, so a
# configuration the user wrote with Set Up survives every rebuild.
file(MAKE_DIRECTORY ${VORK_TEMP_DIR})

set(VORK_EXEC_VALUE ${VORK_BIN_DIR}/)
foreach(dir IN ITEMS ${VORK_EXEC_VALUE} ${VORK_DATA_DIR}/ ${VORK_TEMP_DIR}/)
  string(LENGTH "${dir}" dir_length)
  if(dir_length GREATER 98 OR dir MATCHES "[ \t]")
    message(WARNING "The directory ${dir} is longer than 98 characters or holds white space; "
                    "a configuration file cannot hold it. Build in a shorter path.")
  endif()
endforeach()

add_custom_target(default_configuration ALL
  COMMAND write_default_config ${VORK_BIN_DIR}/Vork_Start.INI launcher
          ${VORK_BIN_DIR}/ ${VORK_DATA_DIR}/ ${VORK_TEMP_DIR}/
  COMMAND write_default_config ${VORK_BIN_DIR}/sterkavi.INI motion
          ${VORK_DATA_DIR}/sequences/ ${VORK_DATA_DIR}/vectors/ ${VORK_TEMP_DIR}/
  DEPENDS write_default_config
  COMMENT "Default configuration beside the executables")
