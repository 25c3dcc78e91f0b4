// Writes the message files of this folder that come from an independent writer, @tutao/oxmsg 0.2.3.
//   npm install --prefix /tmp/oxmsg @tutao/oxmsg@0.2.3
//   node make-oxmsg.mjs /tmp/oxmsg/node_modules .
// The files are committed; run this again only to remake them (entry ids and creation times change).
import {resolve} from 'node:path'
import {writeFileSync} from 'node:fs'
import {pathToFileURL} from 'node:url'

const [modules, out] = process.argv.slice(2)
if (!modules || !out) {
  console.error('usage: node make-oxmsg.mjs NODE_MODULES_FOLDER OUTPUT_FOLDER')
  process.exit(2)
}
const {Email, Attachment} = await import(pathToFileURL(resolve(modules, '@tutao/oxmsg/dist/index.js')).href)

const sent = new Date(Date.UTC(2020, 11, 15, 15, 30, 0))  // Tuesday, 15 December 2020, 10:30 in New York
const bytes = (text) => new TextEncoder().encode(text)
const binary = new Uint8Array(700).map((_, i) => (i * 37 + 11) & 0xff)

function write(name, email) {
  writeFileSync(resolve(out, name), email.msg())
  console.log('wrote', name)
}

// To and CC recipients, two attachments, a plain body.
write('oxmsg-plain.msg', new Email()
  .sender('ann@example.com', 'Ann Example')
  .to('bob@example.org', 'Bob Builder')
  .to('carol@example.net', 'Carol Singer')
  .cc('dave@example.com', 'Dave Diver')
  .subject('Quarterly figures: north/south')
  .bodyText('Hello Bob,\r\n\r\nthe quarterly figures are attached.\r\nRegards, Ann\r\n')
  .sentOn(sent)
  .attach(new Attachment(bytes('Notes of the meeting.\r\nSecond line.\r\n'), 'meeting notes.txt'))
  .attach(new Attachment(binary, 'figures.bin')))

// An RTF body compressed by the writer's own compressor. The writer offers no setter for an RTF body of
// one's own, so the script fills the field that its HTML conversion would fill.
const rtf = new Email()
  .sender('erin@example.org', 'Erin Editor')
  .to('frank@example.com', 'Frank Reader')
  .subject('Formatted notes')
  .bodyText('Hello Frank, bold text follows.')
  .sentOn(sent)
  .attach(new Attachment(bytes('%PDF-1.4\n% not a real document\n'), 'draft report.pdf'))
rtf._bodyRtf = '{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ' +
  'Hello Frank, {\\b bold text} follows.\\par Repeated words compress well: repeated words, repeated words, ' +
  'repeated words.\\par Caf\\\'e9 au lait.\\par}'
rtf.bodyRtfCompressed = true
write('oxmsg-rtf.msg', rtf)

// Names that must not leave the export folder: a dot-dot subject, device names, trailing dots and blanks,
// separators and a drive prefix in attachment names.
write('oxmsg-hostile.msg', new Email()
  .sender('mallory@example.com', 'Mallory')
  .to('victim@example.org', 'Victim')
  .subject('..')
  .bodyText('Names that try to leave the folder.')
  .sentOn(sent)
  .attach(new Attachment(bytes('one'), '..'))
  .attach(new Attachment(bytes('two'), 'CON'))
  .attach(new Attachment(bytes('three'), 'aux.txt'))
  .attach(new Attachment(bytes('four'), 'report. . '))
  .attach(new Attachment(bytes('five'), '..\\..\\escape.txt'))
  .attach(new Attachment(bytes('six'), 'C:\\Windows\\evil.txt'))
  .attach(new Attachment(bytes('seven'), '../up/slash.txt')))
