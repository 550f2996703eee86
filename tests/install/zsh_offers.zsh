# SPDX-License-Identifier: MIT
# What zsh's completion system offers at the end of a line, one word a
# line: an interactive zsh in a pseudo-terminal, its completions loaded
# from FPATH_DIR, compadd wrapped to print each word it adds; the line is
# typed and Tab pressed.
#
#   zsh -f zsh_offers.zsh FPATH_DIR LINE
zmodload zsh/zpty
zpty shell zsh -f -i
zpty -w shell "PS1=''; fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D"
zpty -w shell 'compadd() { local -a hits; builtin compadd -O hits "$@"; (( $#hits )) && print -r -l -- "" ${hits/#/offered:}; builtin compadd "$@" }'
zpty -w shell 'bindkey "^I" complete-word'
zpty -w -n shell "$2"$'\t'
sleep 0.5
zpty -w -n shell $'\x03'
sleep 0.2
local out="" line
while zpty -r -t shell line; do out+="$line"; done
zpty -d shell
local -a lines=(${(f)${out//$'\r'/}})
for line in $lines; do [[ $line == offered:* ]] && print -r -- ${line#offered:}; done
