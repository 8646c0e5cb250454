# Tools the build runs on the build machine: the Shift-JIS converter and tables, the font
# generators, the data tool that writes the sample. A cross build (em++) cannot run what it
# compiles, so -DTRAVEKON_HOST_TOOLS=<a native build's folder> takes them from there.
#
#   travekon_host_tool(NAME source... [INCLUDES dir...] [AFTER target...])
#       the tool NAME, built from the sources (with the include folders, once the targets are
#       made: a generated table it compiles), or the native build's TRAVEKON_HOST_TOOLS/NAME in
#       a cross build
#
# Every host tool of a native build lands in its top folder, where a cross build finds it.

set(TRAVEKON_HOST_TOOLS "" CACHE PATH "a native build's folder: the build tools it made are used")

function(travekon_host_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 tool "" "" "INCLUDES;AFTER")
  if(TRAVEKON_HOST_TOOLS)
    if(NOT EXISTS ${TRAVEKON_HOST_TOOLS}/${name})
      message(FATAL_ERROR "TRAVEKON_HOST_TOOLS: no ${name} in ${TRAVEKON_HOST_TOOLS} (build the native tree first)")
    endif()
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${TRAVEKON_HOST_TOOLS}/${name})
  else()
    add_executable(${name} ${tool_UNPARSED_ARGUMENTS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    if(tool_INCLUDES)
      target_include_directories(${name} PRIVATE ${tool_INCLUDES})
    endif()
    if(tool_AFTER)
      add_dependencies(${name} ${tool_AFTER})
    endif()
  endif()
endfunction()
