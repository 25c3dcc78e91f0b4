SET "A=1"
SET
set B
"unclosed quote
