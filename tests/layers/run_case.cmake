# Configures the layer-case project (PROJECT_FILE) for CASE in a temporary folder; EXPECT is a text the output must hold
# and FAIL whether the configuration must fail.
string(RANDOM LENGTH 12 suffix)
set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp /tmp)
endif()
set(build "${tmp}/tandoril-layers-${suffix}")
configure_file(${PROJECT_FILE} ${build}/source/CMakeLists.txt COPYONLY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${build}/source -B ${build}/build -DCASE=${CASE} -DTANDORIL_CMAKE_DIR=${TANDORIL_CMAKE_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${build})
if(FAIL AND result EQUAL 0)
  message(FATAL_ERROR "case ${CASE}: the configuration passed, a failure was expected:\n${output}")
endif()
if(NOT FAIL AND NOT result EQUAL 0)
  message(FATAL_ERROR "case ${CASE}: the configuration failed:\n${output}")
endif()
string(FIND "${output}" "${EXPECT}" found)
if(found LESS 0)
  message(FATAL_ERROR "case ${CASE}: the output lacks '${EXPECT}':\n${output}")
endif()
