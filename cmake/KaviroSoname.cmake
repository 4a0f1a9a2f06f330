# kaviro_library_soname(<variable> <library> <package>)
#
# Sets <variable> to the SONAME of the library file <library>, for a library opened on first use
# (dlopen) rather than linked. <package> is the Debian package that provides the file: a file
# that an earlier configure found and that is gone since (its package removed; the configure
# keeps what it found) is named as missing, with that package.
function(kaviro_library_soname variable library package)
  if(NOT EXISTS "${library}")
    message(FATAL_ERROR "${library} is missing (an earlier configure found it): the Debian package "
                        "${package} provides it; install it (scripts/setup installs every package the build needs)")
  endif()
  execute_process(COMMAND objdump -p "${library}" OUTPUT_VARIABLE dump ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^\n ]+)" match "${dump}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "No SONAME found in ${library}")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
