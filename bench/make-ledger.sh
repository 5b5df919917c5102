#!/usr/bin/env bash
# make-ledger.sh: writes a ledger report of PAGES pages (54 lines of 92 columns each, box-drawing
# frames, Cyrillic names and amounts, a form feed before every page but the first) twice: as the
# DOS program writes it (CP866 with the Ukrainian letters of CP1125, CR LF) and as UTF-8 for CUPS's
# texttopdf. PAGES 0 writes a report of one short line. Deterministic, so runs compare.
#
# Usage: make-ledger.sh PAGES OUTPUT.txt   (also writes OUTPUT.utf8.txt)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pages=$1
output=$2
utf8=${output%.txt}.utf8.txt

if ((pages == 0)); then
  echo "Разом за період: 3299719.09" >"$utf8"
else
  PAGES=$pages perl -CSD -Mutf8 -e '
    my @names = ("Будинки та споруди", "Машини та обладнання", "Знос основних засобів",
      "Сировина й матеріали", "Товари на складі", "Каса в нац. валюті", "Поточні рахунки",
      "Розрахунки з покупцями", "Розрахунки з постач.", "Розрахунки з податків",
      "Зареєстрований капітал", "Нерозподілений прибут.");
    my @w = (5, 24, 14, 14, 14, 14);
    sub rule { my ($l, $m, $r) = @_; return $l . join($m, map { "─" x $_ } @w) . $r . "\n"; }
    # The same pseudo-random amounts on every run (a linear congruential sequence), so that
    # runs and machines compare the same report.
    my $state = 20240331;
    sub next_state { $state = ($state * 1103515245 + 12345) % 2147483648; return $state; }
    for my $p (1 .. $ENV{PAGES}) {
      print "\f" if $p > 1;
      printf "%-80s Аркуш %5d\n", "ТОВ \"Дніпровські зорі\"   Оборотно-сальдова відомість", $p;
      printf "%-92s\n", "за період з 01.03.2024 по 31.03.2024";
      print rule("┌", "┬", "┐");
      printf "│%-5s│%-24s│%-14s│%-14s│%-14s│%-14s│\n", "Рах.", " Найменування рахунку", " Сальдо на",
        " Оборот за Дт", " Оборот за Кт", " Сальдо на";
      print rule("├", "┼", "┤");
      for my $row (1 .. 48) {
        my $n = next_state();
        my $opening = ($n % 9999999) / 100;
        my $debit = (int($n / 7) % 999999) / 100;
        my $credit = (int($n / 13) % 999999) / 100;
        my $side = $n % 2 ? "Д" : "К";
        printf "│ %3d │ %-22s │ %12.2f │ %12.2f │ %12.2f │ %10.2f %s │\n", 100 + $n % 900,
          $names[$n % 12], $opening, $debit, $credit, $opening + $debit - $credit, $side;
      }
      print rule("└", "┴", "┘");
    }' >"$utf8"
fi
"$root/scripts/make-sample.sh" "$utf8" "$output" >/dev/null
