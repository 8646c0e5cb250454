# sw.js from sw.js.in: every file of the page's folder (but sw.js and sample.bin) with its
# SHA-256, and the build's name, the digest of that list.   cmake -DDIR=... -DIN=sw.js.in -P offline_list.cmake
file(GLOB_RECURSE files RELATIVE ${DIR} ${DIR}/*)
list(SORT files)
set(list "")
foreach(f ${files})
  if(f STREQUAL "sw.js" OR f STREQUAL "sample.bin") # the sample's files in one: the copy has them
    continue()
  endif()
  file(SHA256 ${DIR}/${f} digest)
  string(APPEND list "\n  ['${f}', '${digest}'],")
endforeach()
set(FILES "[${list}\n]")
string(SHA256 BUILD "${FILES}")
string(SUBSTRING ${BUILD} 0 16 BUILD)
configure_file(${IN} ${DIR}/sw.js @ONLY)
