# Writes the site's service worker from its template (cmake -P): the site's
# files, each with the SHA-256 of its content, and the build's version, a
# hash of those, so that the worker changes exactly when a file does and
# caches a file only as this build made it; and how long a file may give
# nothing before it is given up.
# -DTEMPLATE=... -DOUTPUT=... -DSITE=folder -DFILES=name;name;... -DSTALL_SECONDS=n
set(hashes "")
set(cached_files "")
foreach(name ${FILES})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  string(APPEND cached_files "  '${name}': '${hash}',\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
set(stall_seconds ${STALL_SECONDS})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
