# The game's texts are Shift-JIS bytes inside the program, its sources are UTF-8. No compiler
# flag does the conversion (clang and em++ have none): each source goes through sjis_literals,
# which writes the texts of its literals as Shift-JIS byte escapes, and the copy in the build
# tree is compiled in place of the source. The CP932 tables come from the build machine's iconv.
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
                   ${TRAVEKON_SJIS_TABLE})
if(NOT TRAVEKON_HOST_TOOLS)
  target_include_directories(sjis_literals PRIVATE ${TRAVEKON_SJIS_ROOT}/src)
  add_dependencies(sjis_literals sjis_table)
endif()

# travekon_sjis_sources(TARGET file...): the files as sources of TARGET, each one compiled from
# its converted copy under <current build dir>/sjis/, with the file's own folder on the include
# path so its includes find what they found before. Files marked TRAVEKON_UTF8 go in as they are.
function(travekon_sjis_sources target)
  get_target_property(target_dir ${target} SOURCE_DIR)
  get_property(made DIRECTORY PROPERTY TRAVEKON_SJIS_COPIES)
  set(copies)
  foreach(file IN LISTS ARGN)
    get_source_file_property(utf8 ${file} TRAVEKON_UTF8)
    if(utf8)
      target_sources(${target} PRIVATE ${file})
      continue()
    endif()
    get_filename_component(source ${file} ABSOLUTE)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${source} NORMALIZE generated)
    cmake_path(IS_PREFIX TRAVEKON_SJIS_ROOT ${source} NORMALIZE in_tree)
    if(generated) # a source the build writes
      file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${source})
      set(rel build/${rel})
    elseif(in_tree)
      file(RELATIVE_PATH rel ${TRAVEKON_SJIS_ROOT} ${source})
    else()
      message(FATAL_ERROR "travekon_sjis_sources: ${file} lies outside the game's tree")
    endif()
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/sjis/${rel})
    if(NOT copy IN_LIST made) # one rule per copy, however many targets share the file
      get_filename_component(copy_dir ${copy} DIRECTORY)
      add_custom_command(
        OUTPUT ${copy}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${copy_dir}
        COMMAND sjis_literals ${source} ${copy}
        DEPENDS sjis_literals ${source}
        COMMENT "Shift-JIS texts of ${rel}")
      list(APPEND made ${copy})
    endif()
    get_filename_component(source_dir ${source} DIRECTORY)
    set_source_files_properties(${copy} TARGET_DIRECTORY ${target} PROPERTIES INCLUDE_DIRECTORIES ${source_dir})
    target_sources(${target} PRIVATE ${copy})
    list(APPEND copies ${copy})
  endforeach()
  set_property(DIRECTORY PROPERTY TRAVEKON_SJIS_COPIES ${made})
  # a target of another folder gets no rule from this one: a target here makes the copies
  if(copies AND NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    string(MD5 tag "${CMAKE_CURRENT_SOURCE_DIR}")
    string(SUBSTRING ${tag} 0 8 tag)
    set(maker ${target}_sjis_${tag})
    if(NOT TARGET ${maker})
      add_custom_target(${maker})
      add_dependencies(${target} ${maker})
    endif()
    target_sources(${maker} PRIVATE ${copies})
  endif()
endfunction()
