#!/usr/bin/env python3
"""Scores the rules a test-wise player uses on the question banks, round by round.

A player who knows nothing about blood gases can still beat chance (25 %) if the wording
of the answers gives the right one away. Each rule below narrows the four answers of a
question to candidates; where it does not apply the player guesses among all four. The
score of a rule is the share of a round it wins on average, guessing evenly among its
candidates. A player may also chain rules, each narrowing what the last one left: the
best chain of every order and length is scored too.

  hedged    picks an answer with a hedged word ("may", "can", "often", "suspect")
  absolute  drops answers with an absolute word ("never", "only", "every", "nothing")
  unchanged drops the answer that says the value stays the same
  pair      picks from two answers that differ in one word only, or mirror each other
  middle    picks one of the two middle values where every answer holds a number
  odd       picks the answer whose first word differs from the other three's
  longest   picks the strictly longest answer (tools/content/length_cues.py has the details)

The word rules use each language's own words; the structural ones run on every bank.
Japanese and Chinese have no spaces, so there a "word" is a character.

    tools/content/answer_cues.py               # every bank
    tools/content/answer_cues.py english -v    # one bank, with the questions each rule wins
    tools/content/answer_cues.py --check       # exit 1 if a rule or chain beats the limit
"""
import itertools
from collections import Counter
import json
import pathlib
import re
import sys

BANKS = pathlib.Path(__file__).resolve().parents[2] / "resources/etc/config/questions/languages"
LANGUAGES = ["english", "german", "french", "dutch", "italian", "portuguese", "spanish", "japanese", "chinese"]
CHARACTER_LANGUAGES = {"japanese", "chinese"}
LIMIT_PERCENT = 30

# Patterns are matched case-insensitively at word starts in the Latin-script languages, and as
# plain substrings in Japanese and Chinese.
HEDGED = {
    "english": r"may|might|can|could|often|usually|some|suspect\w*|likely|possibly|probably|sometimes|"
               r"partly|mostly|typically|tends?",
    "german": r"kann|können|könnte\w*|mag|oft|häufig|meist\w*|manche\w*|einige\w*|vermutlich|"
              r"wahrscheinlich|möglich\w*|eventuell|verdacht|verdächtig\w*|teilweise|gelegentlich",
    "french": r"peu[tv]\w*|pourrai\w*|souvent|parfois|certain(e|s|es)?\b|suspect\w*|soupçonn\w*|"
              r"probablement|possible\w*|généralement|plutôt|partiellement",
    "dutch": r"kan|kunnen|zou|zouden|vaak|meestal|soms|sommige|enkele|vermoed\w*|waarschijnlijk|"
             r"mogelijk\w*|gedeeltelijk|doorgaans",
    "italian": r"può|possono|potrebbe\w*|spesso|talvolta|a volte|alcun[ie]\b|sospett\w*|probabil\w*|"
               r"possibil\w*|in genere|di solito|parzialmente",
    "portuguese": r"pode|podem|poderia\w*|frequentemente|muitas vezes|às vezes|alguns|algumas|"
                  r"suspeit\w*|provavelmente|possível\w*|possivelmente|geralmente|em parte",
    "spanish": r"puede|pueden|podría\w*|a menudo|con frecuencia|a veces|algunos|algunas|sospech\w*|"
               r"probablemente|posible\w*|posiblemente|generalmente|en parte",
    "japanese": r"可能性|ことがある|ことがあり|場合がある|かもしれ|しうる|しばしば|一部|疑う|疑い|疑わ|"
                r"おそらく|多くは|得る",
    "chinese": r"可能|也许|或许|常常|往往|通常|有时|某些|一些|(?<!余)部分|怀疑|疑似|大多",
}
ABSOLUTE = {
    "english": r"never|only|every\w*|nothing|always|all|none|any|exactly|completely|entirely|totally",
    "german": r"nie|niemals|nur|jede\w*|alle\w*|nichts|immer|stets|genau|vollständig|völlig|ausschließlich",
    "french": r"jamais|seul\w*|uniquement|tou(t|s|te|tes)\b(?! de suite)|chaque|rien|toujours|aucun\w*|"
              r"exactement|complètement|entièrement",
    "dutch": r"nooit|alleen|slechts|elk\w*|ieder\w*|alle|niets|altijd|geen enkel\w*|precies|volledig|helemaal",
    "italian": r"mai|solo|soltanto|solamente|ogni|tutt[aeio]\b|niente|nulla|sempre|nessun\w*|esattamente|"
               r"completamente",
    "portuguese": r"nunca|só|somente|apenas|cada|tod[aoe]s?\b|nada|sempre|nenhum\w*|exatamente|"
                  r"completamente|inteiramente",
    "spanish": r"nunca|jamás|solo|sólo|solamente|únicamente|cada|tod[ao]s?\b|nada|siempre|ning[uú]n\w*|"
               r"exactamente|completamente|totalmente",
    "japanese": r"決して|のみ|だけ|すべて|全て|あらゆる|常に|必ず|一切|まったく|全く|完全に|ちょうど|何も",
    "chinese": r"从不|绝不|永远|只有|只要|仅|唯一|所有|每个|每一|一切|任何|总是|始终|一定|完全|恰好|什么都",
}
UNCHANGED = {
    "english": r"stays? the same|unchanged|does not change|do not change|stays? (stable|right|correct)|"
               r"no change|not affected",
    "german": r"bleib\w* (gleich|stabil|richtig|korrekt|unverändert)|unverändert|ändert sich nicht|"
              r"ändern sich nicht|gleich bleib\w*",
    "french": r"reste\w* (le même|la même|les mêmes|stable\w*|juste\w*|correct\w*|inchangé\w*)|inchangé\w*|"
              r"ne change\w* pas|ne varie\w* pas",
    "dutch": r"blijf\w* (gelijk|hetzelfde|stabiel|juist|correct|onveranderd)|blijven (gelijk|hetzelfde|"
             r"stabiel|juist|correct|onveranderd)|onveranderd|verandert niet|veranderen niet",
    "italian": r"rest\w* (invariat\w*|stabil\w*|uguale|uguali|giust\w*|corrett\w*)|invariat\w*|"
               r"non cambia\w*|immutat\w*",
    "portuguese": r"(fica|ficam|permanece\w*|mantém|mantêm)\w* (igual|iguais|estáve\w*|estável|inalterad\w*|"
                  r"corret\w*)|inalterad\w*|não (se )?altera\w*|não muda\w*",
    "spanish": r"(queda|quedan|permanece\w*|sigue|siguen|se mantiene\w*)\w* (igual|iguales|estable\w*|"
               r"inalterad\w*|correct\w*)|inalterad\w*|no cambia\w*|no se altera\w*",
    "japanese": r"変わらない|変化しない|変化なし|不変|安定したまま|そのまま|正しいまま|影響しない|影響されない",
    "chinese": r"不变|保持稳定|保持不变|没有变化|无变化|不受影响|保持正确|仍然正确|维持",
}


def compile_words(table, language):
    pattern = table[language]
    if language in CHARACTER_LANGUAGES:
        return re.compile(pattern)
    return re.compile(r"(?<!\w)(?:" + pattern + r")(?!\w)", re.IGNORECASE)


def words(language, text):
    if language in CHARACTER_LANGUAGES:
        return [c for c in text if not c.isspace()]
    return re.findall(r"\w+", text.lower())


NUMBER = re.compile(r"\d+(?:[.,]\d+)*")


# "2 hours" is more than "30 minutes": a time in hours counts sixty times.
HOURS = re.compile(r"\s*(?:(?:hours?|stunden?|heures?|uur|or[ae]|horas?)\b|時間|小时|小時)", re.IGNORECASE)


def first_number(text):
    text = text.replace("\u2009", " ").replace("\u00a0", " ").replace("\u202f", " ")
    match = NUMBER.search(text)
    if not match:
        return None
    digits = match.group(0)
    # "1,000" and "1.000" are thousands, "7,35" and "7.35" are decimals.
    if re.fullmatch(r"\d{1,3}([.,]\d{3})+", digits):
        value = float(re.sub(r"[.,]", "", digits))
    else:
        value = float(digits.replace(",", "."))
    return value * 60 if HOURS.match(text, match.end()) else value


# Each rule maps the four labels to the set of answers the player keeps, or None where it
# gives no hint. A rule that keeps all four or none gives no hint either.
def hint(kept):
    kept = set(kept)
    return kept if 0 < len(kept) < 4 else None


def rule_hedged(language, labels):
    pattern = compile_words(HEDGED, language)
    return hint(i for i, label in enumerate(labels) if pattern.search(label))


def rule_absolute(language, labels):
    pattern = compile_words(ABSOLUTE, language)
    return hint(i for i, label in enumerate(labels) if not pattern.search(label))


def rule_unchanged(language, labels):
    pattern = compile_words(UNCHANGED, language)
    return hint(i for i, label in enumerate(labels) if not pattern.search(label))


def differ_in_one_word(language, a, b):
    x, y = words(language, a), words(language, b)
    if x == y:
        return False
    start = 0
    while start < min(len(x), len(y)) and x[start] == y[start]:
        start += 1
    end = 0
    while end < min(len(x), len(y)) - start and x[-1 - end] == y[-1 - end]:
        end += 1
    rest_x, rest_y = len(x) - start - end, len(y) - start - end
    # A Japanese or Chinese word is usually one to three characters.
    longest = 3 if language in CHARACTER_LANGUAGES else 1
    shared = start + end
    return rest_x <= longest and rest_y <= longest and shared >= max(rest_x, rest_y, 1)


def mirror(language, a, b):
    """The same words, but for one swapped for another, in any order: "pCO2 rises and pH falls"
    against "pCO2 falls and pH rises"."""
    x, y = words(language, a), words(language, b)
    if x == y or len(x) != len(y):
        return False
    extra = Counter(x) - Counter(y)
    swapped = 2 if language in CHARACTER_LANGUAGES else 1
    return sum(extra.values()) <= swapped and len(x) > 2 * swapped


def rule_pair(language, labels):
    kept = set()
    for i, j in itertools.combinations(range(len(labels)), 2):
        if differ_in_one_word(language, labels[i], labels[j]) or mirror(language, labels[i], labels[j]):
            kept |= {i, j}
    return hint(kept)


def rule_middle(language, labels):
    numbers = [first_number(label) for label in labels]
    if None in numbers or len(set(numbers)) != len(numbers):
        return None
    order = sorted(range(len(labels)), key=lambda i: numbers[i])
    return hint(order[1:3])


def lead(language, label):
    tokens = words(language, label)
    if language in CHARACTER_LANGUAGES:
        return "".join(tokens[:2])
    return tokens[0] if tokens else ""


def rule_odd(language, labels):
    leads = [lead(language, label) for label in labels]
    for i, mine in enumerate(leads):
        others = leads[:i] + leads[i + 1:]
        if len(set(others)) == 1 and others[0] != mine:
            return {i}
    return None


def rule_longest(language, labels):
    size = (lambda t: len(t)) if language in CHARACTER_LANGUAGES else (lambda t: len(t.encode("utf-8")))
    sizes = [size(label) for label in labels]
    top = max(sizes)
    return {sizes.index(top)} if sizes.count(top) == 1 else None


RULES = {
    "hedged": rule_hedged,
    "absolute": rule_absolute,
    "unchanged": rule_unchanged,
    "pair": rule_pair,
    "middle": rule_middle,
    "odd": rule_odd,
    "longest": rule_longest,
}
# Chains use every rule but the length one, which has its own limits in the content test.
CHAIN_RULES = ["hedged", "absolute", "unchanged", "pair", "middle", "odd"]


def score(candidates, right):
    return 1 / len(candidates) if right in candidates else 0.0


def chain_score(hints, right, chain):
    """Each rule in turn narrows the answers left, unless it would leave none."""
    left = {0, 1, 2, 3}
    for name in chain:
        kept = hints[name]
        if kept is not None and left & kept:
            left &= kept
    return score(left, right)


def round_hints(language, questions):
    """Per question: the right slot and each rule's hint."""
    out = []
    for question in questions:
        labels = [a["label"] for a in question["answers"]]
        right = [i for i, a in enumerate(question["answers"]) if a["isCorrect"]]
        if len(labels) != 4 or len(right) != 1:
            continue
        out.append((right[0], {name: rule(language, labels) for name, rule in RULES.items()}))
    return out


def all_chains():
    for length in range(2, len(CHAIN_RULES) + 1):
        yield from itertools.permutations(CHAIN_RULES, length)


def round_scores(language, questions):
    """Each rule's share in percent, the best chain's share and that chain."""
    hints = round_hints(language, questions)
    count = max(len(hints), 1)
    shares = {name: 100 * sum(chain_score(h, right, [name]) for right, h in hints) / count for name in RULES}
    best = max(all_chains(), key=lambda chain: sum(chain_score(h, right, chain) for right, h in hints))
    best_share = 100 * sum(chain_score(h, right, best) for right, h in hints) / count
    return shares, best_share, best, hints


def load(language):
    return json.loads((BANKS / f"{language}.json").read_text(encoding="utf-8"))


def report(language, rounds, verbose):
    problems = []
    print(language)
    for r, questions in enumerate(rounds, 1):
        shares, best_share, best, hints = round_scores(language, questions)
        print(f"  round {r}: " + ", ".join(f"{name} {share:.0f} %" for name, share in shares.items()) +
              f"; best chain {best_share:.0f} % ({' > '.join(best)})")
        for name in CHAIN_RULES:
            if shares[name] > LIMIT_PERCENT:
                problems.append(f"{language} round {r}: {name} scores {shares[name]:.1f} %")
        if best_share > LIMIT_PERCENT:
            problems.append(f"{language} round {r}: the chain {' > '.join(best)} scores {best_share:.1f} %")
        if verbose:
            for q, (right, h) in enumerate(hints, 1):
                wins = [name for name in CHAIN_RULES if h[name] is not None and right in h[name]]
                losses = [name for name in CHAIN_RULES if h[name] is not None and right not in h[name]]
                if wins or losses:
                    print(f"    question {q}: helps {', '.join(wins) or '-'}; misleads {', '.join(losses) or '-'}")
    return problems


def main(args):
    check = "--check" in args
    verbose = "-v" in args
    languages = [a for a in args if not a.startswith("-")] or LANGUAGES
    problems = []
    for language in languages:
        problems += report(language, load(language), verbose)
    if problems:
        print(f"\nabove {LIMIT_PERCENT} %:\n  " + "\n  ".join(problems))
    return 1 if check and problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
