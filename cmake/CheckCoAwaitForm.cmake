# Fails when a coroutine awaits a temporary: `co_await f(...)` must be written
# `auto task = f(...); co_await task;`, since g++ 12 can destroy the awaited
# temporary twice. Run: cmake -DSOURCE_DIR=<src> -P CheckCoAwaitForm.cmake
file(GLOB_RECURSE _sources ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(_found "")
foreach(_file IN LISTS _sources)
  file(STRINGS ${_file} _lines REGEX "co_await")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*//")
      continue()
    endif()
    # `co_await std::move(task)` awaits a named task.
    string(REGEX REPLACE "co_await std::move\\([A-Za-z_][A-Za-z0-9_]*\\)" "" _rest "${_line}")
    if(_rest MATCHES "co_await[ \t]+[A-Za-z_][A-Za-z0-9_:.>*-]*[ \t]*[(<]" OR _rest MATCHES "co_await[ \t]*$")
      file(RELATIVE_PATH _name ${SOURCE_DIR} ${_file})
      string(STRIP "${_line}" _line)
      string(APPEND _found "  ${_name}: ${_line}\n")
    endif()
  endforeach()
endforeach()
if(_found)
  message(FATAL_ERROR "co_await of a temporary (name the task first):\n${_found}")
endif()
