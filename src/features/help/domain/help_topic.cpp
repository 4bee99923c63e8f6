/*
 * Holds the text of the help page as one fixed, ordered list, compiled into the program. Asking
 * for the topics builds the list on the first call, with a small helper joining the paragraphs of
 * an entry into a single body, and later calls hand back the same list. Nothing is read from disk
 * or from the server, and nothing changes the list afterwards, so callers can share it. A new or
 * altered topic is an edit to the entries themselves, and their order in the source is the order a
 * reader gets.
 */
#include "features/help/domain/help_topic.h"

#include <QStringList>

namespace {

// Takes the paragraphs of a topic as separate literals, so that the blank line between them is
// written in one place and not by hand in the texts. Four blocks, as in "visao-geral", give three
// separators; a lone block, as in "pedidos", comes back unchanged; no blocks give an empty body.
// The commas between the literals matter: C++ glues neighbouring literals together, so a forgotten
// comma still compiles and silently merges two paragraphs into one, without even a space between
// them.
QString helpBody(std::initializer_list<const char*> blocks)
{
    // Collecting first and joining afterwards puts the separator between blocks and nowhere else,
    // so a body neither starts nor ends with an empty line. A loop that appended straight to the
    // text would need a special case for the first or last block.
    QStringList parts;
    // The pointers refer to string literals, which live as long as the program, and the text is
    // copied into a QString here, so the body doesn't depend on the initializer list once the call
    // is over. The decoding assumes UTF-8 bytes: "ã" arrives as two bytes and the bullet "•" as
    // three, and each must become one character. Compiling this source with another narrow
    // character set would garble the accents in the bodies, while the titles take a different
    // route, as UTF-16 literals.
    for (const char* block : blocks)
        parts << QString::fromUtf8(block);
    // Two line breaks make the empty line that marks a new block, while a single one inside a
    // block just starts a new line. The body of "menu-mais" shows both: five blocks give four
    // separators, or eight line breaks, and the five bullets in its last block add four single
    // ones, twelve in total. An empty literal would upset this pattern, since "a", "" and "b"
    // would join with four line breaks in a row between the letters.
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace

// Returns a reference to the one shared list, so a call after the first costs next to nothing and
// copies no text. The reference stays valid until the program destroys its static objects. A
// caller that wants to filter or reorder topics has to work on its own copy, which QList makes
// cheaply by sharing the data until it is changed. Being built on demand, the list is also ready
// for code that runs during static initialisation, whatever order the source files are initialised
// in.
const QList<HelpTopic>& helpTopics()
{
    // C++ runs this initialiser once, even when several threads make the first call together. In
    // each entry the order is id, title, body; as these are all QStrings, swapping two compiles
    // without complaint. The ids differ from one another and are independent of the titles, so a
    // title can be reworded with its id left alone. Figures such as 768 px, 8 suggestions and 30
    // days are plain text here, and a change to such a limit elsewhere doesn't reach them. A view
    // must show bodies as plain text, since "?chat=<id>" read as HTML would lose its "<id>".
    static const QList<HelpTopic> topics{
        {QStringLiteral("visao-geral"), QStringLiteral("Visão geral do Kova Messenger"),
         helpBody({
             "O Kova Messenger reúne as suas conversas diretas e os seus grupos num só lugar.",
             "Há dois modos: Conversas mostra as conversas recentes e Contatos mostra as pessoas com quem você pode falar.",
             "A lista fica à esquerda e a conversa aberta à direita. Antes de abrir uma conversa aparece uma ilustração de boas-vindas.",
             "A pesquisa filtra o que o modo mostra: em Conversas procura pelo nome da conversa; em Contatos, pelo nome ou nome de usuário.",
         })},
        {QStringLiteral("menu-mais"), QStringLiteral("Atalhos e modos Conversas / Contatos"),
         helpBody({
             "Em ecrãs largos (a partir de cerca de 768 px) uma faixa vertical estreita à esquerda troca entre Conversas e Contatos e guarda os atalhos de listas de transmissão, arquivados e novo grupo.",
             "Enquanto uma página lateral está aberta, o atalho correspondente fica destacado.",
             "Ao lado da pesquisa ficam os filtros (Tudo, Não lidas, Grupos, Favoritos).",
             "Em ecrãs estreitos a faixa dá lugar a uma barra inferior, e os atalhos ficam no menu \"Mais\".",
             "• Lista de transmissão: enviar a mesma mensagem a vários contatos\n• Arquivados: conversas guardadas fora da lista\n• Novo grupo: criar um grupo\n• Perfil: a sua conta e as configurações\n• Ajuda: esta página",
         })},
        {QStringLiteral("arquivados"), QStringLiteral("Arquivados"),
         helpBody({
             "No computador, abra os arquivados pelo atalho da faixa lateral; no telemóvel, pelo menu \"Mais\".",
             "Para voltar à lista habitual, toque no chip Tudo ou no atalho de Conversas.",
             "O parâmetro de endereço ?view=archived abre a vista de arquivados diretamente.",
         })},
        {QStringLiteral("novo-grupo"), QStringLiteral("Criar um novo grupo"),
         helpBody({
             "O assistente de novo grupo tem três passos: escolher os membros, dar nome e foto ao grupo e definir as permissões.",
             "No telemóvel, o botão de avançar fica sempre visível por cima da lista de contatos.",
         })},
        {QStringLiteral("perfil-config"), QStringLiteral("Perfil e configurações"),
         helpBody({
             "O atalho do perfil abre as configurações da conta na barra lateral.",
             "Quem não escolheu uma capa vê uma faixa de capa padrão no cartão do perfil.",
             "Em \"Adicionar usuários\", o campo do nome de usuário aceita apenas letras de a a z e algarismos de 0 a 9.",
             "A página do perfil também pode ser aberta sozinha, pelo seu próprio endereço.",
         })},
        {QStringLiteral("perfil-contato"), QStringLiteral("Perfil de outro utilizador"),
         helpBody({
             "O perfil de outra pessoa é só de leitura.",
             "Numa conversa direta, abra-o tocando no nome ou na foto do cabeçalho.",
             "Num grupo, toque no nome de quem enviou a mensagem.",
             "Quem não tem capa aparece com a capa padrão; quem não tem foto, com as iniciais.",
             "No perfil pode dar um apelido à pessoa e guardar notas privadas, que só você vê.",
             "Do perfil abre a vista Mídia, Links e Docs com o que vocês trocaram.",
             "As três abas separam imagens, links e documentos.",
         })},
        {QStringLiteral("mensagens-texto"), QStringLiteral("Enviar e ler mensagens"),
         helpBody({
             "Escreva a mensagem e prima Enter para enviar.",
             "As mensagens aparecem pela ordem em que foram enviadas, a mais recente em baixo.",
             "Os tiques mostram o estado: na fila, enviada, entregue e lida.",
             "Uma mensagem escrita sem rede fica na fila e segue quando a ligação voltar.",
             "O contador de não lidas aparece na linha da conversa.",
             "Abrir a conversa marca as mensagens como lidas.",
             "Se a ligação em tempo real falhar alguma mensagem, a aplicação vai buscá-la ao servidor.",
             "Num grupo, pode responder em privado a quem escreveu uma mensagem.",
             "Também pode reencaminhar mensagens de um grupo para outras conversas.",
             "O diálogo de reencaminhar mostra os destinos frequentes primeiro e deixa escolher vários.",
             "Para mencionar alguém, escreva \"@\" e escolha no menu.",
             "As sugestões aparecem por relevância, no máximo 8, pelo nome de exibição.",
             "Texto entre crases aparece como código.",
             "Blocos de código e de SQL mantêm o alinhamento e as cores.",
             "Toque longo ou clique direito abre o menu da mensagem.",
             "A informação da mensagem mostra, por destinatário, quando foi entregue.",
             "Mostra também quando foi vista.",
             "Num áudio, mostra ainda quando foi ouvido.",
             "As suas mensagens podem ser apagadas enquanto o servidor o permitir.",
         })},
        {QStringLiteral("mensagens-midia"), QStringLiteral("Fotos, ficheiros, áudio e vídeo"),
         helpBody({
             "Use o clipe para anexar fotos, vídeos e ficheiros.",
             "Mantenha o microfone premido para gravar um áudio.",
             "Em redes lentas, os ficheiros grandes são enviados em partes.",
             "Pode juntar uma legenda: Enter envia e Shift+Enter muda de linha.",
             "O botão de transferir só aparece quando o ficheiro ainda não está no aparelho.",
             "A vista Mídia, Links e Docs reúne o que foi trocado numa conversa.",
             "A aba de mídia mostra apenas imagens.",
             "Cada imagem tem um atalho que abre a mensagem original.",
             "As imagens abrem em ecrã inteiro.",
             "Aproxime com dois dedos ou com um toque duplo.",
             "Os links mostram uma pré-visualização.",
             "Links de vídeo aparecem embutidos, com as ações de abrir e copiar.",
         })},
        {QStringLiteral("reacoes"), QStringLiteral("Reações e respostas"),
         helpBody({
             "Reaja a uma mensagem com um emoji pelo menu da mensagem.",
             "Nos grupos, as reações seguem as permissões definidas para o grupo.",
             "Uma resposta mostra, dentro do balão, a citação da mensagem original; toque nela para a encontrar.",
         })},
        {QStringLiteral("chamadas-iniciar"), QStringLiteral("Iniciar chamada de voz ou vídeo"),
         helpBody({
             "No cabeçalho da conversa há dois ícones de chamada:\n• Telefone: chamada de voz\n• Câmara: chamada de vídeo",
             "Na primeira chamada, o navegador pede autorização para o microfone e a câmara.",
             "Num grupo, qualquer membro pode iniciar uma chamada, e os outros são convidados.",
             "As chamadas e a câmara precisam de uma origem segura: um endereço https indicado pelo administrador.",
         })},
        {QStringLiteral("chamadas-em-curso"), QStringLiteral("Durante a chamada (silenciar, câmera, sair)"),
         helpBody({
             "O painel da chamada mostra os participantes numa grelha.",
             "• Microfone: silenciar ou voltar a falar\n• Câmara: ligar ou desligar o vídeo\n• Gravar: iniciar a gravação da chamada\n• Sair: deixar a chamada; quem a iniciou pode terminá-la para todos",
             "Em redes fracas, a qualidade baixa automaticamente para a chamada continuar.",
         })},
        {QStringLiteral("chamadas-gravar"), QStringLiteral("Gravar uma chamada (LGPD)"),
         helpBody({
             "Antes de gravar, a aplicação pede confirmação.",
             "• Todos veem um indicador de gravação enquanto ela durar\n• O ficheiro fica no servidor e é publicado na conversa\n• O servidor regista quem iniciou a gravação, quando e quem estava presente",
             "Por padrão, as gravações são guardadas durante 30 dias.",
             "O administrador pode mudar esse prazo.",
         })},
        {QStringLiteral("chamadas-receber"), QStringLiteral("Receber uma chamada"),
         helpBody({
             "Quando alguém liga, abre-se o diálogo de chamada recebida.",
             "• O tipo de chamada: voz ou vídeo\n• Quem está a ligar\n• Os botões de atender e recusar",
             "O aviso chega primeiro pelo canal em tempo real; se ele não estiver ligado, a aplicação verifica de vez em quando se há chamadas pendentes.",
         })},
        {QStringLiteral("grupo-info"), QStringLiteral("Informações do grupo"),
         helpBody({
             "Toque no cabeçalho de um grupo para abrir o painel de informações, com os membros e as configurações.",
             "Um grupo sem capa mostra a capa padrão.",
         })},
        {QStringLiteral("fixar-arquivar"), QStringLiteral("Fixar, arquivar e menu da conversa"),
         helpBody({
             "O menu de cada linha permite fixar, arquivar, marcar como favorita e marcar como lida ou não lida.",
             "No separador Contatos, o menu oferece abrir a conversa e ver o perfil.",
             "Dentro de uma lista própria, o menu tem ainda a entrada que retira a conversa dessa lista.",
         })},
        {QStringLiteral("pastas-lista-conversas"), QStringLiteral("Pastas e listas (Tudo, Não lidas, Favoritos, listas próprias)"),
         helpBody({
             "Abaixo da pesquisa ficam os chips Tudo, Não lidas (com o número), Grupos e Favoritos.",
             "O menu de listas próprias deixa escolher uma lista, criar uma nova, gerir e apagar listas.",
             "No fim de uma lista própria há um atalho para lhe juntar conversas.",
             "O filtro escolhido fica guardado no aparelho.",
         })},
        {QStringLiteral("pedidos"), QStringLiteral("Pedidos de contacto"),
         helpBody({
             "Na secção de pedidos, aceite ou recuse os pedidos de contacto pendentes.",
         })},
        {QStringLiteral("notificacoes-push"), QStringLiteral("Notificações no navegador (Push)"),
         helpBody({
             "Com a permissão dada, o navegador avisa sobre novas mensagens mesmo com a página em segundo plano.",
             "Se o pedido de permissão não aparecer, verifique as definições do navegador para este site e se as notificações do sistema estão ativas.",
         })},
        {QStringLiteral("pwa-instalar"), QStringLiteral("Instalar como aplicação (PWA)"),
         helpBody({
             "Onde o navegador o permite, a aplicação pode ser instalada como atalho no ecrã principal.",
             "Procure \"Instalar aplicação\" ou \"Adicionar ao ecrã principal\" no menu do navegador.",
         })},
        {QStringLiteral("atualhos-url"), QStringLiteral("Atalhos na barra de endereço"),
         helpBody({
             "Parâmetros no endereço abrem vistas diretamente, como ?view=archived para os arquivados ou ?chat=<id> para uma conversa.",
         })},
        {QStringLiteral("offline-sync"), QStringLiteral("Modo offline e sincronização"),
         helpBody({
             "As conversas e mensagens recentes ficam guardadas no aparelho.",
             "Sem rede, continua a lê-las; um aviso indica que está offline.",
             "Na primeira sincronização aparece uma barra fina de progresso.",
             "O texto \"Sincronizando …%\" mostra o avanço.",
             "A ordem da barra lateral guardada no aparelho aparece logo.",
             "Os dados novos chegam por cima, sem esperar.",
             "As conversas ficam ordenadas pela última mensagem.",
             "O ícone da aplicação mostra o número de mensagens não lidas.",
             "As mensagens lidas sem rede são marcadas como lidas quando a ligação voltar.",
             "\"Atualizar app\" volta a registar as notificações.",
         })},
        {QStringLiteral("logs-suporte"), QStringLiteral("Registos (logs) para suporte"),
         helpBody({
             "Um atalho abre os registos da aplicação para anexar a um pedido de suporte; eles nunca contêm palavras-passe.",
         })},
        {QStringLiteral("ajuda-pagina"), QStringLiteral("Esta página de ajuda"),
         helpBody({
             "A ajuda mostra uma lista de temas; toque num tema para ver o texto completo e use a pesquisa para encontrar o que procura.",
             "A página de ajuda também pode ser aberta sozinha, pelo seu próprio endereço.",
         })},
    };
    // The list outlives the call because it is static; with an ordinary local this reference would
    // dangle. Its const type keeps one caller from altering the topics another one sees.
    return topics;
}
