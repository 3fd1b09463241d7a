# The privacy policy and terms of use as pages beside the browser build (privacy.html, terms.html),
# from the texts the game itself shows: LEGAL is content/legal.json, OUT the build's folder.
#   cmake -DLEGAL=content/legal.json -DOUT=build/web -P cmake/LegalPages.cmake
file(READ "${LEGAL}" json)
function(html_text out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
foreach(page privacy terms)
  string(JSON title GET "${json}" ${page} title)
  html_text(title "${title}")
  string(JSON count LENGTH "${json}" ${page} body)
  math(EXPR last "${count} - 1")
  set(paragraphs "")
  foreach(i RANGE ${last})
    string(JSON paragraph GET "${json}" ${page} body ${i})
    html_text(paragraph "${paragraph}")
    string(APPEND paragraphs "<p>${paragraph}</p>\n")
  endforeach()
  file(WRITE "${OUT}/${page}.html" "<!doctype html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title} - Castle Defence</title>
<style>body { font: 17px/1.55 sans-serif; max-width: 38em; margin: 2em auto; padding: 0 1em; color: #222; }</style>
</head>
<body>
<h1>${title}</h1>
${paragraphs}<p><a href=\"castle-defence.html\">Play Castle Defence</a></p>
</body>
</html>
")
endforeach()
