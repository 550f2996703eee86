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
# Tab completes, then says it is done, so the words are read however long
# the shell takes (a loaded machine), and no longer; the mark is spelled so
# that the shell's echo of this line does not hold it.
zpty -w shell 'offer-then-mark() { zle complete-word; print -r -- "" "offers:${:-done}" }; zle -N offer-then-mark; bindkey "^I" offer-then-mark'
zpty -w -n shell "$2"$'\t'
local out="" line
local -F deadline=$(( SECONDS + 30 ))
while [[ $out != *offers:done* ]] && (( SECONDS < deadline )); do
    if zpty -r -t shell line; then out+="$line"; else sleep 0.05; fi
done
zpty -w -n shell $'\x03'
zpty -d shell
local -a lines=(${(f)${out//$'\r'/}})
for line in $lines; do [[ $line == offered:* ]] && print -r -- ${line#offered:}; done
