# The game's texts are Shift-JIS bytes inside the program, its sources are UTF-8. No compiler
# flag does the conversion (clang and em++ have none): every compile of a target whose sources
# come in through travekon_sjis_sources goes through sjis_literals, the target's compiler
# launcher, which hands the compiler the source itself when no literal of it holds a text above
# ASCII, and else a copy with those texts as Shift-JIS byte escapes that names the source by a
# #line. The compile commands, messages and debug info name the real source files; the CP932
# tables come from the build machine's iconv.
#
#   include(cmake/sjis.cmake)                  once, at the top: the two tools and the tables
#   travekon_sjis_sources(TARGET file...)      like target_sources(TARGET PRIVATE file...)
#   set_source_files_properties(f.cpp PROPERTIES TRAVEKON_UTF8 ON)
#                                              before: f.cpp keeps its UTF-8 texts
#
# TRAVEKON_SJIS_TABLE is the generated table source; the target that holds sjis.cpp adds it.
# Both tools are host tools (cmake/host_tools.cmake): a cross build (em++) runs a native build's.
# Headers are not converted: the test sjis_headers_hold_no_texts keeps texts out of them.

get_filename_component(TRAVEKON_SJIS_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE) # the game's tree
set(TRAVEKON_SJIS_DIR ${TRAVEKON_SJIS_ROOT}/tools/build)
set(TRAVEKON_SJIS_TABLE ${CMAKE_BINARY_DIR}/generated/sjis_table.cpp)
set(TRAVEKON_SJIS_EVERY_CHAR ${CMAKE_BINARY_DIR}/generated/sjis_every_char.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/host_tools.cmake)
travekon_host_tool(sjis_table_gen ${TRAVEKON_SJIS_DIR}/sjis_table_gen.cpp)
if(NOT TRAVEKON_HOST_TOOLS)
  target_include_directories(sjis_table_gen PRIVATE ${TRAVEKON_SJIS_ROOT}/src)
endif()
add_custom_command(
  OUTPUT ${TRAVEKON_SJIS_TABLE} ${TRAVEKON_SJIS_EVERY_CHAR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND sjis_table_gen ${TRAVEKON_SJIS_TABLE} ${TRAVEKON_SJIS_EVERY_CHAR}
  DEPENDS sjis_table_gen
  COMMENT "Shift-JIS tables from iconv's CP932")
# the rule lives in this folder; targets elsewhere that use the table depend on this one
add_custom_target(sjis_table DEPENDS ${TRAVEKON_SJIS_TABLE} ${TRAVEKON_SJIS_EVERY_CHAR})

travekon_host_tool(sjis_literals ${TRAVEKON_SJIS_DIR}/sjis_literals_main.cpp ${TRAVEKON_SJIS_DIR}/sjis_literals.cpp
                   ${TRAVEKON_SJIS_TABLE} INCLUDES ${TRAVEKON_SJIS_ROOT}/src AFTER sjis_table)

# the launcher: the tool itself, or the native build's in a cross build; a launcher of the
# user's own (CMAKE_CXX_COMPILER_LAUNCHER, ccache say) runs after it, on what it hands over
get_target_property(TRAVEKON_SJIS_LAUNCHER sjis_literals IMPORTED_LOCATION)
if(NOT TRAVEKON_SJIS_LAUNCHER)
  set(TRAVEKON_SJIS_LAUNCHER ${PROJECT_BINARY_DIR}/sjis_literals)
endif()
set(TRAVEKON_SJIS_LAUNCH ${TRAVEKON_SJIS_LAUNCHER} --cxx ${CMAKE_CXX_COMPILER_LAUNCHER})

# travekon_sjis_sources(TARGET file...): the files as sources of TARGET, whose compiles all go
# through the launcher. A file marked TRAVEKON_UTF8 is compiled with TRAVEKON_UTF8_TEXTS
# defined, which tells the launcher to leave its texts as they are.
function(travekon_sjis_sources target)
  foreach(file IN LISTS ARGN)
    get_source_file_property(utf8 ${file} TRAVEKON_UTF8)
    if(utf8)
      set_property(SOURCE ${file} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
                   TRAVEKON_UTF8_TEXTS)
    endif()
    # a new converter compiles every file again
    set_property(SOURCE ${file} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
                 ${TRAVEKON_SJIS_LAUNCHER})
  endforeach()
  target_sources(${target} PRIVATE ${ARGN})
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${TRAVEKON_SJIS_LAUNCH}")
  if(NOT TRAVEKON_HOST_TOOLS)
    add_dependencies(${target} sjis_literals)
  endif()
endfunction()
