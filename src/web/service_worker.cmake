# Writes the site's service worker from its template (cmake -P): the list of
# the site's files, and the build's version, a hash of their names and
# contents, so that the worker changes exactly when a file does.
# -DTEMPLATE=... -DOUTPUT=... -DSITE=folder -DFILES=name;name;...
set(hashes "")
set(cached_files "")
foreach(name ${FILES})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  string(APPEND cached_files "  '${name}',\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
