# Runs the real rescomp as the build does. -DRESCOMP, -DDATA (the fixtures), -DICON, -DWORK (scratch).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${RESCOMP} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "rescomp ${ARGN} failed (${result}): ${err}")
  endif()
endfunction()

function(expect_same a b)
  file(SHA256 ${a} ha)
  file(SHA256 ${b} hb)
  if(NOT ha STREQUAL hb)
    message(FATAL_ERROR "${a} and ${b} differ")
  endif()
endfunction()

run(compile -o ${WORK}/a.rsrc ${DATA}/roundtrip.rtext)
run(decompile -o ${WORK}/a.rtext ${WORK}/a.rsrc)
run(compile -o ${WORK}/b.rsrc ${WORK}/a.rtext)
expect_same(${WORK}/a.rsrc ${WORK}/b.rsrc)

# No sources at all still gives a valid, empty resource file.
run(compile -o ${WORK}/empty.rsrc)
file(SIZE ${WORK}/empty.rsrc size)
if(NOT size EQUAL 286)
  message(FATAL_ERROR "empty resource file of ${size} bytes, 286 expected")
endif()

# Appending twice leaves one fork; the program's resources decompile as the plain file's.
file(WRITE ${WORK}/p.exe "MZ not really a program")
file(CHMOD ${WORK}/p.exe PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
run(append ${WORK}/p.exe ${WORK}/empty.rsrc)
run(append ${WORK}/p.exe ${WORK}/a.rsrc)
file(SIZE ${WORK}/p.exe size)
file(SIZE ${WORK}/a.rsrc fork_size)
math(EXPR expected "23 + ${fork_size} + 16")
if(NOT size EQUAL expected)
  message(FATAL_ERROR "program of ${size} bytes after two appends, ${expected} expected")
endif()
execute_process(COMMAND test -x ${WORK}/p.exe RESULT_VARIABLE not_executable)
if(not_executable)
  message(FATAL_ERROR "append lost the executable bit")
endif()
run(decompile -o ${WORK}/p.rtext ${WORK}/p.exe)
expect_same(${WORK}/a.rtext ${WORK}/p.rtext)

run(ico -o ${WORK}/v.ico ${ICON})

# A bad source fails with its file and line, and leaves no output behind.
execute_process(COMMAND ${RESCOMP} compile -o ${WORK}/bad.rsrc ${DATA}/bad.rtext
  RESULT_VARIABLE result ERROR_VARIABLE err)
if(result EQUAL 0 OR NOT err STREQUAL "${DATA}/bad.rtext:4: character U+0100 is not in code page 1252\n")
  message(FATAL_ERROR "bad.rtext: exit ${result}, message: ${err}")
endif()
if(EXISTS ${WORK}/bad.rsrc)
  message(FATAL_ERROR "a failed compile left bad.rsrc")
endif()
