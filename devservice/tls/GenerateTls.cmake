# Makes the update server's certificate authority and its certificate for
# 127.0.0.1 with the openssl tool, once per build tree: OUT_DIR/ca.pem (what
# the program is told to trust), server.pem and server.key. Run with
# cmake -DOPENSSL=... -DOUT_DIR=... -P GenerateTls.cmake.
if(NOT OPENSSL)
  message(WARNING "openssl not found: the stand-in's update server stays off")
  return()
endif()
file(MAKE_DIRECTORY ${OUT_DIR})
file(WRITE ${OUT_DIR}/server.ext
  "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n")
function(run)
  execute_process(COMMAND ${OPENSSL} ${ARGN} WORKING_DIRECTORY ${OUT_DIR}
    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed: ${_err}")
  endif()
endfunction()
run(req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -sha256
  -subj "/CN=Tavik Stand-in Update CA"
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
run(req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1")
run(x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 3650 -sha256
  -extfile server.ext)
# The CA's key is not needed again; nobody else may sign with it.
file(REMOVE ${OUT_DIR}/ca.key ${OUT_DIR}/server.csr ${OUT_DIR}/ca.srl ${OUT_DIR}/server.ext)
file(CHMOD ${OUT_DIR}/server.key PERMISSIONS OWNER_READ OWNER_WRITE)
file(TOUCH ${OUT_DIR}/.generated)
