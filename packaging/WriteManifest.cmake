# cmake -DROOT=<run-time tree> -DFONT=<font path> -DOUTPUT=<file> -P WriteManifest.cmake
# Lists every file the game reads below ROOT, one a line, sorted: its path relative to ROOT, a
# tab and its size in bytes (the game names a file whose size has changed, such as a model cut
# short). The files are the shaders copied into ROOT/Shader, the font, and what the content
# generator wrote (its list is ROOT/content.list). Fails when a listed file is not there.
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
  file(SIZE ${ROOT}/${file} size)
  string(APPEND text "${file}\t${size}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
