# cmake -DROOT=<run-time tree> -DFONT=<font path> -DOUTPUT=<file> -P WriteManifest.cmake
# Lists every file the game reads below ROOT, one path a line relative to ROOT, sorted: the
# shaders copied into ROOT/Shader, the font, and what the content generator wrote (its list is
# ROOT/content.list). Fails when a listed file is not there.
file(GLOB_RECURSE shaders RELATIVE ${ROOT} ${ROOT}/Shader/*)
file(STRINGS ${ROOT}/content.list generated)
set(files ${shaders} ${FONT} ${generated})
list(REMOVE_DUPLICATES files)
list(SORT files)
set(text "")
foreach(file IN LISTS files)
  if(NOT EXISTS ${ROOT}/${file})
    message(FATAL_ERROR "WriteManifest: ${ROOT}/${file} is missing")
  endif()
  string(APPEND text "${file}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
